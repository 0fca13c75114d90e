/**
 * Runs before the page build:
 * - copies ONNX Runtime's WebAssembly loaders and binaries into web/public/runtime/,
 *   which the build serves as /runtime/ (the speech worker loads them from there);
 * - makes web/app.html from web/library/index.html when the library page exists.
 */
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';

const repoRoot = resolve(import.meta.dirname, '..');
const webDir = join(repoRoot, 'web');
// The plain build (CPU engine only) and the one that also carries the GPU engines.
const runtimeFiles = [
  'ort-wasm-simd-threaded.mjs',
  'ort-wasm-simd-threaded.wasm',
  'ort-wasm-simd-threaded.jsep.mjs',
  'ort-wasm-simd-threaded.jsep.wasm',
];

/** The dist folder of the onnxruntime-web that @huggingface/transformers itself imports. */
function runtimeDistDir() {
  const fromRepo = createRequire(join(repoRoot, 'package.json'));
  const fromTransformers = createRequire(fromRepo.resolve('@huggingface/transformers'));
  return dirname(fromTransformers.resolve('onnxruntime-web'));
}

const sourceDir = runtimeDistDir();
const targetDir = join(webDir, 'public', 'runtime');
mkdirSync(targetDir, { recursive: true });
for (const file of runtimeFiles) copyFileSync(join(sourceDir, file), join(targetDir, file));
console.log(`prepare-runtime: ${runtimeFiles.join(', ')} → web/public/runtime/`);

const libraryPage = join(webDir, 'library', 'index.html');
if (existsSync(libraryPage)) {
  copyFileSync(libraryPage, join(webDir, 'app.html'));
  console.log('prepare-runtime: web/library/index.html → web/app.html');
}
