/**
 * Makes the built style sheets readable by the application's engine (Chromium 102), which the
 * style kit's output does not assume:
 * - `oklch()` colours with literal coordinates become sRGB (`#rrggbb`, or `rgb(r g b / alpha)` when
 *   they carry an alpha, which may be a calc()); the engine drops any declaration holding oklch();
 * - a rule whose selector list mixes `:has()` selectors with others is split in two: the engine
 *   rejects a whole selector list for one `:has()`, which would also lose the other selectors.
 * `unreadableParts` lists what is still out of the engine's reach, for the build's check.
 */
import postcss from 'postcss';

/** The text between an opening parenthesis at `open` and its matching closing one. */
function balancedEnd(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i += 1) {
    if (text[i] === '(') depth += 1;
    else if (text[i] === ')') {
      depth -= 1;
      if (depth === 0) return i;
    }
  }
  return -1;
}

const srgbByte = (linear) => {
  const clamped = Math.min(1, Math.max(0, linear));
  const encoded = clamped <= 0.0031308 ? 12.92 * clamped : 1.055 * clamped ** (1 / 2.4) - 0.055;
  return Math.round(encoded * 255);
};

function coordinate(text, percentOf) {
  if (text === 'none') return 0;
  if (/^-?(\d+\.?\d*|\.\d+)%$/.test(text)) return (parseFloat(text) / 100) * percentOf;
  if (/^-?(\d+\.?\d*|\.\d+)(deg)?$/.test(text)) return parseFloat(text);
  return null;
}

/**
 * An OKLCH colour as sRGB bytes, or null when a coordinate is not a literal.
 * @param {string} l lightness ("45%" or "0.45")
 * @param {string} c chroma
 * @param {string} h hue in degrees
 * @returns {[number, number, number] | null}
 */
export function oklchToSrgb(l, c, h) {
  const lightness = coordinate(l, 1);
  const chroma = coordinate(c, 0.4);
  const hue = coordinate(h, 1);
  if (lightness === null || chroma === null || hue === null) return null;
  const a = chroma * Math.cos((hue * Math.PI) / 180);
  const b = chroma * Math.sin((hue * Math.PI) / 180);
  const lms = [
    lightness + 0.3963377774 * a + 0.2158037573 * b,
    lightness - 0.1055613458 * a - 0.0638541728 * b,
    lightness - 0.0894841775 * a - 1.291485548 * b,
  ].map((x) => x ** 3);
  return [
    4.0767416621 * lms[0] - 3.3077115913 * lms[1] + 0.2309699292 * lms[2],
    -1.2684380046 * lms[0] + 2.6097574011 * lms[1] - 0.3413193965 * lms[2],
    -0.0041960863 * lms[0] - 0.7034186147 * lms[1] + 1.707614701 * lms[2],
  ].map(srgbByte);
}

/**
 * Replaces every oklch() with literal coordinates in a CSS value by its sRGB form.
 * @param {string} value
 * @returns {string}
 */
export function replaceOklch(value) {
  let out = '';
  let from = 0;
  for (let at = value.indexOf('oklch(', from); at !== -1; at = value.indexOf('oklch(', from)) {
    const close = balancedEnd(value, at + 5);
    if (close === -1) break;
    const inner = value.slice(at + 6, close);
    const slash = inner.indexOf('/');
    const [l, c, h, ...rest] = (slash === -1 ? inner : inner.slice(0, slash)).trim().split(/\s+/);
    const rgb = rest.length === 0 && h !== undefined ? oklchToSrgb(l, c, h) : null;
    out += value.slice(from, at);
    if (!rgb) out += value.slice(at, close + 1);
    else if (slash === -1) out += `#${rgb.map((byte) => byte.toString(16).padStart(2, '0')).join('')}`;
    else out += `rgb(${rgb.join(' ')} / ${inner.slice(slash + 1).trim()})`;
    from = close + 1;
  }
  return out + value.slice(from);
}

/** A selector's text without the contents of :is() and :where(), which the engine reads forgivingly. */
function outsideForgivingLists(selector) {
  let out = '';
  let from = 0;
  for (let match; (match = /:(is|where)\(/g.exec(selector.slice(from))); ) {
    const open = from + match.index + match[0].length - 1;
    const close = balancedEnd(selector, open);
    if (close === -1) break;
    out += selector.slice(from, open + 1) + ')';
    from = close + 1;
  }
  return out + selector.slice(from);
}

const needsHas = (selector) => outsideForgivingLists(selector).includes(':has(');

/** Whether a node lies in an @supports block that the engine skips (a colour feature it lacks). */
function skippedByEngine(node) {
  for (let parent = node.parent; parent; parent = parent.parent) {
    if (parent.type === 'atrule' && parent.name === 'supports' && /color-mix\(|oklch\(|\blab\(/.test(parent.params)) return true;
  }
  return false;
}

/** The PostCSS plugin. */
export function legacyCss() {
  return {
    postcssPlugin: 'legacy-css',
    Once(root) {
      root.walkDecls((decl) => {
        if (decl.value.includes('oklch(')) decl.value = replaceOklch(decl.value);
      });
      root.walkRules((rule) => {
        if (!rule.selector.includes(':has(')) return;
        const selectors = rule.selectors;
        const withHas = selectors.filter(needsHas);
        if (withHas.length === 0 || withHas.length === selectors.length) return;
        rule.cloneAfter({ selectors: withHas });
        rule.selectors = selectors.filter((selector) => !needsHas(selector));
      });
    },
  };
}
legacyCss.postcss = true;

/**
 * What in a style sheet the engine cannot read: declarations holding oklch() or color-mix()
 * outside @supports blocks it skips, and rules whose selector list mixes :has() with others.
 * @param {string} css
 * @returns {string[]}
 */
export function unreadableParts(css) {
  const found = [];
  const root = postcss.parse(css);
  root.walkDecls((decl) => {
    if (/oklch\(|color-mix\(/.test(decl.value) && !skippedByEngine(decl)) {
      found.push(`${decl.parent.selector ?? decl.parent.params} { ${decl.prop}: ${decl.value} }`);
    }
  });
  root.walkRules((rule) => {
    const withHas = rule.selectors.filter(needsHas).length;
    if (withHas > 0 && withHas < rule.selectors.length) found.push(`${rule.selector} (mixes :has())`);
  });
  return found;
}

/**
 * The build step: rewrites every emitted style sheet with the plugin.
 * @returns {import('vite').Plugin}
 */
export function legacyCssBuild() {
  return {
    name: 'legacy-css',
    apply: 'build',
    async generateBundle(_options, bundle) {
      for (const asset of Object.values(bundle)) {
        if (asset.type !== 'asset' || !asset.fileName.endsWith('.css')) continue;
        const result = await postcss([legacyCss()]).process(String(asset.source), { from: undefined });
        asset.source = result.css;
      }
    },
  };
}
