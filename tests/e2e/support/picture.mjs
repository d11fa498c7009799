// What an X window shows, pixel by pixel: the picture that ImageMagick's
// import takes of it, read as RGB.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// The picture of the X window: {width, height, pixel(x, y) -> [r, g, b]}.
export async function capture(session, xid) {
  const { stdout } = await run('import', ['-display', session.display, '-window', String(xid),
    '-depth', '8', 'ppm:-'], { encoding: 'buffer', maxBuffer: 64 << 20 });
  // A binary PPM: "P6", width, height and the largest value, each followed
  // by white space, then the pixels.
  const header = stdout.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error('import gave no binary PPM');
  const [whole, width, height] = header;
  const pixels = stdout.subarray(whole.length);
  return {
    width: Number(width),
    height: Number(height),
    pixel: (x, y) => [...pixels.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)],
  };
}
