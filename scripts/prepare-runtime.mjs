// Prepares the page sources before Vite builds them: the library page is written as the
// public site's index page (web/index/index.html) and served in the application as app.html;
// the inference runtime's loader and WebAssembly are served from "/runtime/".
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const web = resolve(root, 'web');

copyFileSync(resolve(web, 'index/index.html'), resolve(web, 'app.html'));

const runtimeSource = resolve(root, 'node_modules/onnxruntime-web/dist');
const runtimeTarget = resolve(web, 'public/runtime');
mkdirSync(runtimeTarget, { recursive: true });
for (const file of ['ort-wasm-simd-threaded.jsep.mjs', 'ort-wasm-simd-threaded.jsep.wasm']) {
  copyFileSync(resolve(runtimeSource, file), resolve(runtimeTarget, file));
}
