/**
 * Runs in the library page (sent as its source): replaces the stored library with `count` sarvs,
 * copies of `templates` taken in turn, each under its own id ("seeded-" and its number), title and
 * time, as a user's long-kept library would hold.
 * @param {{ templates: object[], count: number }} library
 * @returns {Promise<number>}
 */
export function fillLibraryInPage({ templates, count }) {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('lumaro-reader');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const transaction = database.transaction(['articles', 'chunks'], 'readwrite');
      const articles = transaction.objectStore('articles');
      articles.clear();
      transaction.objectStore('chunks').clear();
      for (let index = 0; index < count; index += 1) {
        const template = templates[index % templates.length];
        articles.put({ ...template, id: `seeded-${index}`, title: `Sarv number ${index}: ${template.title}`, created: template.created - count + index });
      }
      transaction.oncomplete = () => {
        database.close();
        resolve(count);
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}
