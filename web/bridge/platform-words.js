/**
 * The words of this machine in what the application's pages tell their user: what the computer
 * is called, where provider keys are kept and which keys read the selection. Every text that
 * names the machine takes its words from here; a page in an ordinary browser keeps its own
 * texts, since it cannot know the machine.
 */
export const platformWords = Object.freeze({
  /** The machine itself, as in "from this computer". */
  computer: 'computer',
  /** The store of the provider keys: the desktop's Secret Service keyring. */
  keyStore: 'system keyring',
  /** The global shortcut that reads the selection aloud. */
  readShortcut: 'Alt+Super+T',
});
