// Thirty clicks of every kind, one after another, in one browser session. Chromium opens
// speculative and parallel sockets of its own; none of them may hold up the one request the
// server handles at a time, or the run would crawl through head timeouts or stall.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  ShareSession, awkwardBytes, clickAndSave, clickForAlert, folderZipLink, progressWidth,
  zipEntries,
} from './support.mjs';

const FILES = {
  'one.txt': awkwardBytes(1, 1500),
  'two words.bin': awkwardBytes(2, 70_000),
  'photos/写真 1.jpg': awkwardBytes(3, 260_000),
  'photos/raw/frame.raw': awkwardBytes(4, 1_200_000),
};

const STEPS = ['download', 'reload', 'zipFolder', 'upload', 'download', 'zipAll'];
const RUN_LENGTH = 30;

let session, receive, server, page;

before(async () => {
  session = await ShareSession.start(FILES);
  ({ receive, server, page } = session);
  await page.goto(`${server.origin}/`);
});

after(async () => {
  await session?.close();
});

const fileNames = Object.keys(FILES);

const actions = {
  async download(i) {
    const rel = fileNames[i % fileNames.length];
    const saved = await clickAndSave(page, page.getByText(path.basename(rel), { exact: true }));
    assert.ok(saved.bytes.equals(FILES[rel]), `bytes of ${rel}`);
    return ` DownLoad: ${rel}`;
  },
  async reload() {
    await page.reload();
    assert.equal(await progressWidth(page), '0%');
    // Uploads so far are not in the send folder, so the listing is unchanged.
    assert.equal(await page.locator('li > a:not(:text("[ZIP]"))').count(), fileNames.length);
    return null;
  },
  async zipFolder() {
    const saved = await clickAndSave(page, folderZipLink(page, 'photos'));
    assert.equal(saved.name, 'photos.zip');
    assert.deepEqual(zipEntries(saved.bytes).filter((e) => !e.endsWith('/')),
      ['raw/frame.raw', '写真 1.jpg']);
    return ' DownLoad: photos.zip';
  },
  async zipAll() {
    const saved = await clickAndSave(page, page.getByRole('button', { name: /ZIP/ }));
    assert.equal(saved.name, 'all.zip');
    assert.deepEqual(zipEntries(saved.bytes).filter((e) => !e.endsWith('/')),
      fileNames.slice().sort());
    return ' DownLoad: all.zip';
  },
  async upload(i) {
    const name = `upload ${i}.bin`;
    const bytes = awkwardBytes(100 + i, 40_000 + 1000 * i);
    await page.locator('#uploadFile').setInputFiles({ name, mimeType: 'application/octet-stream', buffer: bytes });
    const message = await clickForAlert(page, page.getByRole('button', { name: 'アップロード' }));
    assert.equal(message, `アップロード完了: ${name}`);
    assert.ok(fs.readFileSync(path.join(receive, name)).equals(bytes), `stored ${name}`);
    return ` UPLoad: ${name}`;
  },
};

test(`${RUN_LENGTH} mixed clicks all complete, each answered and logged in order`, async (t) => {
  const expected = [];
  const durations = [];
  for (let i = 0; i < RUN_LENGTH; i++) {
    const kind = STEPS[i % STEPS.length];
    const started = performance.now();
    const line = await actions[kind](i);
    durations.push([kind, performance.now() - started]);
    if (line) {
      expected.push(line);
      const lines = await server.logLines(expected.length);
      assert.ok(lines[expected.length - 1].endsWith(line), `step ${i} ${kind}: ${lines.at(-1)}`);
    }
  }
  const lines = await server.logLines(expected.length);
  assert.equal(lines.length, expected.length, lines.join('\n'));

  // Figures only: how long the steps took, so a slowdown shows in the test output.
  const slowest = durations.reduce((a, b) => (b[1] > a[1] ? b : a));
  const total = durations.reduce((sum, [, ms]) => sum + ms, 0);
  t.diagnostic(`total ${Math.round(total)} ms, slowest ${slowest[0]} ${Math.round(slowest[1])} ms`);
});
