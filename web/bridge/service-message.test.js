import { describe, expect, it } from 'vitest';
import { serviceMessage, serviceMessageLimit } from './service-message.js';

describe('serviceMessage', () => {
  it.each([
    ['Upstream timed out', 'Upstream timed out'],
    ['', ''],
    ['  line one\n\nline two\r\n\tthree  ', 'line one line two three'],
    ['a\u2028b\u2029c\u0085d', 'a b c d'],
    ['key\u0000revoked', 'keyrevoked'],
    ['\u001b[31mred\u001b[0m\u0007', '[31mred[0m'],
    ['\u202Egnp.exe\u202C \u2066x\u2069 \u200Fy\u200E \u061Cz \u0080\u009F', 'gnp.exe x y z'],
    ['a \u0001 b', 'a b'],
    ['caf\u00E9 \u{1F511} \u05E9\u05DC\u05D5\u05DD', 'caf\u00E9 \u{1F511} \u05E9\u05DC\u05D5\u05DD'],
  ])('shows %j as %j', (message, shown) => {
    expect(serviceMessage(message)).toBe(shown);
  });

  it('keeps at most 300 characters, counting a character beyond the BMP as one and never halving it', () => {
    expect(serviceMessage('a'.repeat(serviceMessageLimit))).toBe('a'.repeat(300));
    expect(serviceMessage('a'.repeat(301))).toBe(`${'a'.repeat(299)}\u2026`);
    expect(serviceMessage('\u{1F511}'.repeat(300))).toBe('\u{1F511}'.repeat(300));
    expect(serviceMessage('\u{1F511}'.repeat(301))).toBe(`${'\u{1F511}'.repeat(299)}\u2026`);
    expect(serviceMessage(`${'\n'.repeat(4e6)}${'x'.repeat(4e6)}`)).toBe(`${'x'.repeat(299)}\u2026`);
  });
});
