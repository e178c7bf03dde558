// Regenerates docs/page-phone.png and docs/page-desktop.png from a sample share:
//   node tests/browser/screenshots.mjs   (after building quillbox-serve)
import fs from 'node:fs';
import path from 'node:path';
import { Server, awkwardBytes, launchBrowser, tempDir, writeTree } from './support.mjs';

const docs = path.resolve(import.meta.dirname, '../../docs');
const send = tempDir('send');
const receive = tempDir('receive');
writeTree(send, {
  '議事録 2025-06.pdf': awkwardBytes(1, 184_320),
  'holiday plan.xlsx': awkwardBytes(2, 23_552),
  'notes.txt': 'remember the milk\n',
  '写真/IMG_0001.jpg': awkwardBytes(3, 2_516_582),
  '写真/IMG_0002.jpg': awkwardBytes(4, 2_202_009),
  '写真/2024 旅行/beach.jpg': awkwardBytes(5, 3_355_443),
  'music/track 01.mp3': awkwardBytes(6, 5_033_164),
});
const server = await Server.start(send, receive);
try {
  // A phone lays out a page without a viewport tag 980 px wide and scales it to its screen.
  for (const [file, viewport, extra] of [
    ['page-phone.png', { width: 390, height: 844 }, { isMobile: true, deviceScaleFactor: 2 }],
    ['page-desktop.png', { width: 1280, height: 720 }, {}]]) {
    const { context, close } = await launchBrowser(viewport, extra);
    try {
      const page = context.pages()[0] ?? await context.newPage();
      await page.goto(`${server.origin}/`);
      await page.screenshot({ path: path.join(docs, file) });
    } finally {
      await close();
    }
  }
} finally {
  await server.stop();
  for (const dir of [send, receive]) fs.rmSync(dir, { recursive: true, force: true });
}
