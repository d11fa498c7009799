#!/usr/bin/env node
// Draws the Tolva logo (three flat faces of an isometric solid) and the app icons made from it.
//
//   node tools/draw-logo.mjs [output-root]
//
// writes <root>/ui/logo.png (512 x 512, transparent background) and, under <root>/config/icons/,
// 32x32.png, 128x128.png, 128x128@2x.png, icon.ico and icon.icns (the logo on opaque white).
// The root defaults to the repository. No npm dependencies: a small supersampling rasteriser
// draws the faces, and the PNG, ICO and ICNS files are assembled by hand with node's zlib.

import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

// The faces on a 512 x 512 canvas, as convex polygons in clockwise order. The edges that are not
// upright rise or fall by tan(30°), the slope of an isometric drawing.
export const FACES = [
  { colour: [0x09, 0xeb, 0x49], points: [[91, 128], [240, 214], [240, 478], [91, 392]] },
  { colour: [0x26, 0x26, 0x26], points: [[256, 128], [420, 33], [420, 197], [256, 292]] },
  { colour: [0x6e, 0xc1, 0xe4], points: [[256, 308], [420, 213], [420, 383], [256, 478]] },
];

const CANVAS = 512;
const SAMPLES = 8; // per axis and pixel: 64 coverage samples smooth the slanted edges

function inside(points, x, y) {
  // A point lies inside a clockwise convex polygon (y pointing down) when it is on the right-hand
  // side of, or on, every edge.
  for (let i = 0; i < points.length; i++) {
    const [ax, ay] = points[i];
    const [bx, by] = points[(i + 1) % points.length];
    if ((bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0) return false;
  }
  return true;
}

// The share of a pixel's samples that each face covers, as [face, count] pairs. Pixels away from
// every face and pixels wholly inside one (all four corners in a convex face) need no sampling.
function coverage(faces, px, py) {
  const near = faces.filter(
    ({ box }) => px + 1 > box.left && px < box.right && py + 1 > box.top && py < box.bottom,
  );
  if (near.length === 0) return [];
  const corners = [[px, py], [px + 1, py], [px, py + 1], [px + 1, py + 1]];
  const whole = near.find((face) => corners.every(([x, y]) => inside(face.points, x, y)));
  if (whole) return [[whole, SAMPLES * SAMPLES]];
  const counts = new Map();
  for (let sy = 0; sy < SAMPLES; sy++) {
    for (let sx = 0; sx < SAMPLES; sx++) {
      const x = px + (sx + 0.5) / SAMPLES;
      const y = py + (sy + 0.5) / SAMPLES;
      const face = near.find((f) => inside(f.points, x, y));
      if (face) counts.set(face, (counts.get(face) ?? 0) + 1);
    }
  }
  return [...counts];
}

// Renders the logo at size x size pixels into RGBA bytes. Without a background the pixels keep
// the faces' coverage as alpha; with one, every pixel is the faces blended over that colour.
export function drawLogo(size, background = null) {
  const scale = size / CANVAS;
  const faces = FACES.map((face) => {
    const points = face.points.map(([x, y]) => [x * scale, y * scale]);
    const xs = points.map(([x]) => x);
    const ys = points.map(([, y]) => y);
    const box = {
      left: Math.min(...xs),
      right: Math.max(...xs),
      top: Math.min(...ys),
      bottom: Math.max(...ys),
    };
    return { colour: face.colour, points, box };
  });
  const total = SAMPLES * SAMPLES;
  const pixels = new Uint8Array(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      let covered = 0;
      for (const [face, count] of coverage(faces, px, py)) {
        covered += count;
        for (let c = 0; c < 3; c++) sum[c] += face.colour[c] * count;
      }
      const at = (py * size + px) * 4;
      if (background) {
        for (let c = 0; c < 3; c++) {
          pixels[at + c] = Math.round((sum[c] + background[c] * (total - covered)) / total);
        }
        pixels[at + 3] = 255;
      } else if (covered > 0) {
        // Straight (not premultiplied) alpha: the colour is the mean of the covered samples.
        for (let c = 0; c < 3; c++) pixels[at + c] = Math.round(sum[c] / covered);
        pixels[at + 3] = Math.round((255 * covered) / total);
      }
    }
  }
  return pixels;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A PNG of 8-bit RGBA pixels, not interlaced, every row with filter type 0 (none), so that
// even the simplest decoder reads it.
export function encodePng(size, pixels) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // bit depth, colour type RGBA, compression, filter, interlace
  const stride = size * 4;
  const raw = Buffer.alloc((stride + 1) * size);
  for (let y = 0; y < size; y++) {
    raw.set(pixels.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A Windows icon whose images are stored as PNG data (allowed since Windows Vista).
export function encodeIco(images) {
  const directory = Buffer.alloc(6 + 16 * images.length);
  directory.writeUInt16LE(0, 0);
  directory.writeUInt16LE(1, 2); // type: icon
  directory.writeUInt16LE(images.length, 4);
  let offset = directory.length;
  images.forEach(({ size, png }, i) => {
    const entry = 6 + 16 * i;
    directory.writeUInt8(size >= 256 ? 0 : size, entry); // 0 stands for 256
    directory.writeUInt8(size >= 256 ? 0 : size, entry + 1);
    directory.writeUInt16LE(1, entry + 4); // colour planes
    directory.writeUInt16LE(32, entry + 6); // bits per pixel
    directory.writeUInt32LE(png.length, entry + 8);
    directory.writeUInt32LE(offset, entry + 12);
    offset += png.length;
  });
  return Buffer.concat([directory, ...images.map((image) => image.png)]);
}

// A macOS icon family: the 'icns' header, then one element per image, each holding PNG data.
export function encodeIcns(images) {
  const types = { 128: 'ic07', 256: 'ic08', 512: 'ic09' };
  const elements = images.map(({ size, png }) => {
    const head = Buffer.alloc(8);
    head.write(types[size], 0, 'latin1');
    head.writeUInt32BE(png.length + 8, 4);
    return Buffer.concat([head, png]);
  });
  const head = Buffer.alloc(8);
  head.write('icns', 0, 'latin1');
  head.writeUInt32BE(8 + elements.reduce((n, e) => n + e.length, 0), 4);
  return Buffer.concat([head, ...elements]);
}

const WHITE = [255, 255, 255];

// Every file the script produces, keyed by its path below the output root.
export function drawAll() {
  const icon = (size) => ({ size, png: encodePng(size, drawLogo(size, WHITE)) });
  const [i32, i128, i256, i512] = [32, 128, 256, 512].map(icon);
  return {
    'ui/logo.png': encodePng(CANVAS, drawLogo(CANVAS)),
    'config/icons/32x32.png': i32.png,
    'config/icons/128x128.png': i128.png,
    'config/icons/128x128@2x.png': i256.png,
    'config/icons/icon.ico': encodeIco([i32, i128, i256]),
    'config/icons/icon.icns': encodeIcns([i128, i256, i512]),
  };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..'));
  for (const [path, bytes] of Object.entries(drawAll())) {
    const target = join(root, path);
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, bytes);
    console.log(`${path}: ${bytes.length} bytes`);
  }
}
