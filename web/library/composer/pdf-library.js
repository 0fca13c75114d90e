/**
 * Loads the PDF reader on demand: its legacy build, since the application's engine (Chromium 102)
 * lacks what the modern build calls (Promise.withResolvers, AbortSignal.any), with its own legacy
 * worker. Nothing of it is fetched until the first file is chosen.
 */

/**
 * The PDF library with its worker source set.
 * @returns {Promise<typeof import('pdfjs-dist/legacy/build/pdf.mjs')>}
 */
export async function loadPdfLibrary() {
  const [pdfjs, worker] = await Promise.all([
    import('pdfjs-dist/legacy/build/pdf.mjs'),
    import('pdfjs-dist/legacy/build/pdf.worker.min.mjs?url'),
  ]);
  pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
  return pdfjs;
}
