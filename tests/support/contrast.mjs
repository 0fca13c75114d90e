/**
 * How readable the labels of a page's controls are, from what the engine computes: written as a
 * function that runs in the page (the end-to-end tests send `(${fn})()` over the DevTools
 * protocol), so the colours are those of the engine that draws the page, not of the source.
 */

/** What counts as a control: everything a user reads to act on. */
export const controlSelector =
  'button, a[href], select, input:not([type=range]):not([type=file]):not([type=hidden]), textarea, summary, .badge, [role=button]';

/**
 * Runs in the page: for every visible control (buttons, links, selects, fields, summaries,
 * badges) the WCAG 2 contrast between each of its labels and what the label is drawn on. A label
 * is a text run, or for a control labelled only by an icon, the icon drawn in the text colour.
 * The backdrop is composed from the control and its ancestors: their background colours (the
 * worst stop of a gradient), each drawn at its element's opacity, over the page's canvas.
 * @param {string} selector the controls (`controlSelector`)
 * @returns {Array<{control: string, label: string, ratio: number, disabled: boolean, fg: string, bg: string}>}
 */
export function controlContrasts(selector) {
  const parse = (text) => {
    const numbers = (text.match(/[\d.]+/g) ?? []).map(Number);
    if (text === 'transparent' || numbers.length < 3) return [0, 0, 0, 0];
    return [numbers[0], numbers[1], numbers[2], numbers.length > 3 ? numbers[3] : 1];
  };
  const over = (top, below) => {
    const alpha = top[3] + below[3] * (1 - top[3]);
    if (alpha === 0) return [0, 0, 0, 0];
    const channel = (i) => (top[i] * top[3] + below[i] * below[3] * (1 - top[3])) / alpha;
    return [channel(0), channel(1), channel(2), alpha];
  };
  const mix = (a, b, weight) => [0, 1, 2].map((i) => a[i] * weight + b[i] * (1 - weight)).concat(1);
  const luminance = (colour) => {
    const linear = colour.slice(0, 3).map((byte) => {
      const c = byte / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
  };
  const ratio = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const show = (colour) => `rgb(${colour.slice(0, 3).map(Math.round).join(' ')})`;

  /** The background colours an element paints: its colour over each stop of its gradient. */
  const paints = (element) => {
    const style = getComputedStyle(element);
    const colour = parse(style.backgroundColor);
    // Gradients sized in pixels are small drawings (a select's arrow), not what a label sits on.
    const sizes = style.backgroundSize.split(',');
    const layers = style.backgroundImage.split(/,(?![^(]*\))/);
    const stops = layers
      .filter((layer, index) => layer.includes('gradient') && !/px/.test(sizes[index % sizes.length]))
      .flatMap((layer) => [...layer.matchAll(/rgba?\([^)]*\)/g)].map((match) => parse(match[0])));
    return stops.length === 0 ? [colour] : stops.map((stop) => over(stop, colour));
  };
  /** Every way the label can come out: [text pixel, backdrop pixel] pairs, one per paint choice. */
  const rendered = (chain, fg) => {
    const canvas = over(paints(document.documentElement)[0], [255, 255, 255, 1]);
    const layers = [];
    for (const element of chain) {
      layers.push({ paints: paints(element), opacity: Number(getComputedStyle(element).opacity) });
    }
    const draw = (index, behind) => {
      if (index === layers.length) return [[over(fg, behind), behind]];
      const { paints: choices, opacity } = layers[index];
      return choices.flatMap((paint) =>
        draw(index + 1, over(paint, behind)).map(([text, back]) => [mix(text, behind, opacity), mix(back, behind, opacity)]),
      );
    };
    return draw(0, canvas);
  };
  const visible = (element) =>
    element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible' && !element.closest('[aria-hidden="true"], dialog:not([open])');
  const describe = (element) =>
    `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ''}${element.className && typeof element.className === 'string' ? `.${element.className.trim().split(/\s+/).join('.')}` : ''}`;
  const ancestry = (element) => {
    const chain = [];
    for (let node = element; node && node !== document.documentElement; node = node.parentElement) chain.unshift(node);
    return chain;
  };

  // Behind a modal dialog the page is inert: only the dialog on top is read.
  const scope = [...document.querySelectorAll('dialog[open]')].at(-1) ?? document;
  // A dialog's backdrop is a button without a visible label: clicking beside the dialog closes it.
  const controls = [...scope.querySelectorAll(selector)].filter((control) => !control.closest('.modal-backdrop'));
  const results = [];
  for (const control of controls) {
    if (!visible(control)) continue;
    const disabled = control.matches(':disabled, [aria-disabled=true], .btn-disabled');
    const labels = [];
    const walker = document.createTreeWalker(control, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text; text = walker.nextNode()) {
      const holder = text.parentElement;
      if (text.textContent.trim() !== '' && visible(holder)) labels.push({ holder, label: text.textContent.trim() });
    }
    if (['SELECT', 'INPUT', 'TEXTAREA'].includes(control.tagName)) labels.push({ holder: control, label: control.value || '(field)' });
    if (labels.length === 0) {
      const icon = [...control.querySelectorAll('svg')].find(visible);
      if (icon) labels.push({ holder: icon, label: control.getAttribute('aria-label') ?? '(icon)' });
    }
    for (const { holder, label } of labels) {
      const fg = parse(getComputedStyle(holder).color);
      let worst = null;
      for (const [text, back] of rendered(ancestry(holder), fg)) {
        const value = ratio(text, back);
        if (!worst || value < worst.ratio) worst = { ratio: value, fg: show(text), bg: show(back) };
      }
      results.push({ control: describe(control), label, disabled, ...worst });
    }
  }
  return results;
}

/**
 * The labels below WCAG 2 AA: 4.5:1, or 3:1 for a disabled control.
 * @param {ReturnType<typeof controlContrasts>} results
 */
export function unreadable(results) {
  return results.filter(({ ratio, disabled }) => ratio < (disabled ? 3 : 4.5));
}
