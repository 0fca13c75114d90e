/**
 * Stand-ins for operations whose modules are not wired into the library page yet, so that the
 * page starts; each says once in the console that it did nothing.
 */

/**
 * @param {string[]} names
 * @returns {Record<string, () => undefined>}
 */
export function notWiredYet(names) {
  return Object.fromEntries(
    names.map((name) => {
      let told = false;
      const standIn = () => {
        if (!told) console.warn(`${name}: its module is not wired into the library page yet.`);
        told = true;
      };
      return [name, standIn];
    }),
  );
}
