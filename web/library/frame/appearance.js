/**
 * The Appearance select of the library page. The appearance script (theme.js) applies the choice;
 * this page only stores it and tells the script to apply it again.
 */
import { pageStorage } from './preferences.js';

export const themeKey = 'quillo-theme';

/**
 * Shows the stored appearance in the select and stores each new choice.
 * @param {Document} [doc]
 */
export function bindAppearanceSelect(doc = document) {
  const select = doc.getElementById('theme');
  const storage = pageStorage();
  let stored = null;
  try {
    stored = storage?.getItem(themeKey) ?? null;
  } catch {
    // Unreadable storage: the system's appearance applies.
  }
  // A stored value other than the three leaves the select without a matching choice.
  select.value = stored ?? 'system';
  select.addEventListener('change', () => {
    try {
      storage?.setItem(themeKey, select.value);
    } catch {
      // Storage refuses the write: the appearance script keeps applying what it can read.
    }
    doc.defaultView.dispatchEvent(new Event(themeKey));
  });
}
