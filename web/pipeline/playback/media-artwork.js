/**
 * The Media Session's artwork, the application icon. The platform takes artwork only from http,
 * https, data and blob addresses, and the application's pages come from a scheme of their own
 * that it refuses (it logs a warning and shows none): the icon is drawn once into a blob.
 */

/**
 * Loads the icon and copies it into a blob address, which lives as long as the page.
 * @param {Document} [doc]
 * @param {string} [path] the icon's address on the page's origin
 * @returns {Promise<Array<{src: string, sizes: string, type: string}>>} rejects when the icon
 *   cannot be loaded or copied
 */
export async function loadIconArtwork(doc = document, path = '/icon-512.png') {
  const image = doc.createElement('img');
  image.src = path;
  await image.decode();
  const canvas = doc.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  canvas.getContext('2d').drawImage(image, 0, 0);
  const blob = await new Promise((resolve, reject) => {
    canvas.toBlob((copy) => (copy ? resolve(copy) : reject(new Error('The icon could not be copied.'))), 'image/png');
  });
  return [{ src: URL.createObjectURL(blob), sizes: `${canvas.width}x${canvas.height}`, type: 'image/png' }];
}
