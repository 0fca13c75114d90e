/**
 * The resampler's inner work in WebAssembly with 128-bit vectors: each output sample is a dot
 * product of one filter phase with the input under it, four products at a time. The module is
 * a few hundred bytes, written out here rather than built, and is only used where the engine
 * accepts it.
 */

const i32 = 0x7f;
const v128 = 0x7b;
const [block, loop, end, br, brIf] = [0x02, 0x03, 0x0b, 0x0c, 0x0d];
const empty = 0x40;
const get = (local) => [0x20, local];
const set = (local) => [0x21, local];
const tee = (local) => [0x22, local];
const constant = (value) => [0x41, value]; // values below 64 only: one signed LEB byte
const [eqz, ltS, add, sub, mul, shl] = [0x45, 0x48, 0x6a, 0x6b, 0x6c, 0x74];
const f32Add = 0x92;
const f32Store = [0x38, 2, 0];
const v128Load = [0xfd, 0x00, 0, 0];
const v128Zero = [0xfd, 0x0c, ...new Array(16).fill(0)];
const f32x4Add = [0xfd, 0xe4, 0x01];
const f32x4Mul = [0xfd, 0xe6, 0x01];
const lane = (index) => [0xfd, 0x1f, index];

// run(out, count, input, phase, up, down, taps, quads): `count` output samples from `input` (the
// first tap's sample of the first output), the filter's `up` phases of `quads` × 4 taps at
// `taps`; each output steps the phase on by `down` and the input on by a sample per `up`.
const [out, count, input, phase, up, down, taps, quads, tap, at, left, sum] = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11];
const body = [
  [3, i32, 1, v128].length / 2, 3, i32, 1, v128,
  block, empty,
  loop, empty,
  ...get(count), eqz, brIf, 1,
  ...v128Zero, ...set(sum),
  ...get(taps), ...get(phase), ...get(quads), mul, ...constant(4), shl, add, ...set(tap),
  ...get(input), ...set(at),
  ...get(quads), ...set(left),
  loop, empty,
  ...get(sum), ...get(tap), ...v128Load, ...get(at), ...v128Load, ...f32x4Mul, ...f32x4Add, ...set(sum),
  ...get(tap), ...constant(16), add, ...set(tap),
  ...get(at), ...constant(16), add, ...set(at),
  ...get(left), ...constant(1), sub, ...tee(left), brIf, 0,
  end,
  ...get(out),
  ...get(sum), ...lane(0), ...get(sum), ...lane(1), f32Add, ...get(sum), ...lane(2), f32Add, ...get(sum), ...lane(3), f32Add,
  ...f32Store,
  ...get(out), ...constant(4), add, ...set(out),
  ...get(phase), ...get(down), add, ...set(phase),
  block, empty,
  loop, empty,
  ...get(phase), ...get(up), ltS, brIf, 1,
  ...get(phase), ...get(up), sub, ...set(phase),
  ...get(input), ...constant(4), add, ...set(input),
  br, 0,
  end,
  end,
  ...get(count), ...constant(1), sub, ...set(count),
  br, 0,
  end,
  end,
  end,
];

/** Unsigned LEB128. */
const leb = (value) => (value < 128 ? [value] : [(value & 127) | 128, ...leb(value >> 7)]);
const section = (id, content) => [id, ...leb(content.length), ...content];
const name = (text) => [text.length, ...Array.from(text, (c) => c.charCodeAt(0))];

const moduleBytes = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  ...section(1, [1, 0x60, 8, ...new Array(8).fill(i32), 0]),
  ...section(3, [1, 0]),
  ...section(5, [1, 0, 1]),
  ...section(7, [2, ...name('memory'), 2, 0, ...name('run'), 0, 0]),
  ...section(10, [1, ...leb(body.length), ...body]),
]);

/**
 * @typedef {object} DotProducts
 * @property {WebAssembly.Memory} memory
 * @property {(out: number, count: number, input: number, phase: number, up: number, down: number, taps: number, quads: number) => void} run
 */

/**
 * @returns {DotProducts|null} the module's instance, or null where the engine has no vectors or
 *   its page's policy forbids compiling WebAssembly
 */
export function dotProductsSimd() {
  try {
    if (typeof WebAssembly !== 'object' || !WebAssembly.validate(moduleBytes)) return null;
    const { exports } = new WebAssembly.Instance(new WebAssembly.Module(moduleBytes));
    return { memory: exports.memory, run: exports.run };
  } catch {
    return null;
  }
}
