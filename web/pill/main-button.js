/** Screen pixels a press must move before it becomes a drag of the pill. */
export const dragThreshold = 4;

/**
 * Turns each primary-button press on `button` into either a click (released
 * before moving `dragThreshold` pixels) or a drag (moved that far). A drag is
 * handed to the host as it starts, and the host moves the panel until the
 * button is released, so the release of a drag does nothing here.
 * @param {HTMLElement} button
 * @param {{ onClick: () => void, onDrag: () => void }} handlers
 */
export function bindMainButton(button, { onClick, onDrag }) {
  const view = button.ownerDocument.defaultView;
  button.addEventListener('pointerdown', (press) => {
    if (press.button !== 0) return;
    const stopListening = () => {
      view.removeEventListener('pointermove', onMove);
      view.removeEventListener('pointerup', onRelease);
    };
    const onMove = (move) => {
      if (Math.hypot(move.screenX - press.screenX, move.screenY - press.screenY) < dragThreshold) return;
      stopListening();
      onDrag();
    };
    const onRelease = () => {
      stopListening();
      onClick();
    };
    view.addEventListener('pointermove', onMove);
    view.addEventListener('pointerup', onRelease);
  });
}

/**
 * Names the read shortcut in the button's label and tooltip.
 * @param {HTMLElement} button
 * @param {string} shortcut e.g. "Alt+Super+T"
 */
export function labelReadShortcut(button, shortcut) {
  const label = `Read selected text (${shortcut})`;
  button.setAttribute('aria-label', label);
  button.title = label;
}
