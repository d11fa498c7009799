// The logo and the app icons: their format, the faces where the page and the window expect them,
// and that the committed files are what tools/draw-logo.mjs draws today.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { drawLogo } from '../../../tools/draw-logo.mjs';
import { decodePng } from './png.mjs';

const root = new URL('../../../', import.meta.url);
const read = (path) => readFileSync(new URL(path, root));

const GREEN = [0x09, 0xeb, 0x49, 255];
const GREY = [0x26, 0x26, 0x26, 255];
const BLUE = [0x6e, 0xc1, 0xe4, 255];
const WHITE = [255, 255, 255, 255];
const CLEAR = [0, 0, 0, 0];
// A point well inside each face, on the 512-pixel canvas.
const INSIDE = [[[165, 300], GREEN], [[338, 163], GREY], [[338, 345], BLUE]];

const pixel = ({ width, pixels }, x, y) => {
  const at = (y * width + x) * 4;
  return [...pixels.subarray(at, at + 4)];
};

function assertSameAsDrawn(image, size, background) {
  assert.deepEqual([image.width, image.height], [size, size]);
  assert.ok(Buffer.from(image.pixels).equals(Buffer.from(drawLogo(size, background))),
    'the committed file differs from what tools/draw-logo.mjs draws: run the script');
}

describe('ui/logo.png', () => {
  const logo = decodePng(read('ui/logo.png'));

  test('is the drawing of the script, 512 x 512 RGBA', () => assertSameAsDrawn(logo, 512, null));

  test('shows the three faces on a transparent ground', () => {
    for (const [[x, y], colour] of INSIDE) assert.deepEqual(pixel(logo, x, y), colour);
    for (const [x, y] of [[0, 0], [511, 0], [0, 511], [511, 511], [248, 300]]) {
      assert.deepEqual(pixel(logo, x, y), CLEAR);
    }
  });

  test('fills the canvas from 91 to 420 across and from 33 to 478 down', () => {
    const xs = [];
    const ys = [];
    for (let y = 0; y < 512; y++) {
      for (let x = 0; x < 512; x++) {
        if (pixel(logo, x, y)[3] > 0) xs.push(x), ys.push(y);
      }
    }
    const range = (values) => [Math.min(...values), Math.max(...values) + 1];
    assert.deepEqual([range(xs), range(ys)], [[91, 420], [33, 478]]);
  });
});

describe('config/icons', () => {
  const ICONS = [['32x32.png', 32], ['128x128.png', 128], ['128x128@2x.png', 256]];
  for (const [file, size] of ICONS) {
    test(`${file} is the logo on opaque white`, () => {
      const icon = decodePng(read(`config/icons/${file}`));
      assertSameAsDrawn(icon, size, [255, 255, 255]);
      assert.ok(icon.pixels.every((value, i) => i % 4 !== 3 || value === 255), 'not opaque');
      assert.deepEqual(pixel(icon, 0, 0), WHITE);
      const scale = size / 512;
      for (const [[x, y], colour] of INSIDE) {
        assert.deepEqual(pixel(icon, Math.floor(x * scale), Math.floor(y * scale)), colour);
      }
    });
  }

  test('icon.ico holds the logo as PNG images of 32, 128 and 256 pixels', () => {
    const ico = read('config/icons/icon.ico');
    assert.deepEqual([ico.readUInt16LE(0), ico.readUInt16LE(2)], [0, 1]);
    const entries = Array.from({ length: ico.readUInt16LE(4) }, (_, i) => {
      const at = 6 + 16 * i;
      const size = ico[at] || 256;
      const start = ico.readUInt32LE(at + 12);
      const png = ico.subarray(start, start + ico.readUInt32LE(at + 8));
      assert.equal(ico[at + 1] || 256, size);
      assertSameAsDrawn(decodePng(png), size, [255, 255, 255]);
      return size;
    });
    assert.deepEqual(entries, [32, 128, 256]);
  });

  test('icon.icns holds the logo as PNG elements of 128, 256 and 512 pixels', () => {
    const icns = read('config/icons/icon.icns');
    assert.equal(icns.toString('latin1', 0, 4), 'icns');
    assert.equal(icns.readUInt32BE(4), icns.length);
    const sizes = { ic07: 128, ic08: 256, ic09: 512 };
    const elements = [];
    for (let at = 8; at < icns.length; at += icns.readUInt32BE(at + 4)) {
      const type = icns.toString('latin1', at, at + 4);
      const png = icns.subarray(at + 8, at + icns.readUInt32BE(at + 4));
      assertSameAsDrawn(decodePng(png), sizes[type], [255, 255, 255]);
      elements.push(type);
    }
    assert.deepEqual(elements, ['ic07', 'ic08', 'ic09']);
  });
});
