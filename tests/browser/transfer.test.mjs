// Zip downloads and uploads from the share page in Chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  ShareSession, awkwardBytes, clickAndSave, clickForAlert, folderZipLink, progressWidth,
  zipEntries,
} from './support.mjs';

const TREE = {
  'top.txt': 'top',
  'docs/b.txt': 'b',
  'docs/old/c.txt': 'c',
  'docs/old/empty/': null,
  '写真 & 100%/it\'s 1.jpg': awkwardBytes(7, 5000),
  'backup.zip.d/d.txt': 'd',
  '.hidden/secret.txt': 'secret',
};

let session, send, receive, server, page;

before(async () => {
  session = await ShareSession.start(TREE);
  ({ send, receive, server, page } = session);
});

after(async () => {
  await session?.close();
});

const filesOnly = (entries) => entries.filter((entry) => !entry.endsWith('/'));

describe('zip downloads', () => {
  const folderCases = [
    { folder: 'docs', saveAs: 'docs.zip', logged: 'docs.zip', entries: ['b.txt', 'old/c.txt'] },
    { folder: 'old', saveAs: 'old.zip', logged: 'old.zip', entries: ['c.txt'] },
    { folder: '写真 & 100%', saveAs: '写真 & 100%.zip', logged: '写真 & 100%.zip', entries: ['it\'s 1.jpg'] },
    { folder: 'backup.zip.d', saveAs: 'backup.zip.d.zip', logged: 'backup.zip.d.zip', entries: ['d.txt'] },
  ];
  for (const { folder, saveAs, logged, entries } of folderCases) {
    test(`the [ZIP] link of ${folder} saves a valid archive of that folder`, async () => {
      await page.goto(`${server.origin}/`);
      const before = server.lines.length;
      const saved = await clickAndSave(page, folderZipLink(page, folder));
      assert.equal(saved.name, saveAs);
      assert.deepEqual(filesOnly(zipEntries(saved.bytes)), entries);
      const lines = await server.logLines(before + 1);
      assert.ok(lines[before].endsWith(` DownLoad: ${logged}`), lines[before]);
      assert.equal(await progressWidth(page), '100%');
    });
  }

  test('the zip-all button saves all.zip with every file of the send folder', async () => {
    await page.goto(`${server.origin}/`);
    const before = server.lines.length;
    const saved = await clickAndSave(page,
      page.getByRole('button', { name: '📦 全ファイルをZIPにまとめてダウンロード' }));
    assert.equal(saved.name, 'all.zip');
    const entries = filesOnly(zipEntries(saved.bytes));
    for (const rel of Object.keys(TREE).filter((key) => !key.endsWith('/') && !key.startsWith('.'))) {
      assert.ok(entries.includes(rel), `${rel} in ${entries.join(', ')}`);
    }
    const lines = await server.logLines(before + 1);
    assert.ok(lines[before].endsWith(' DownLoad: all.zip'), lines[before]);
  });

  test('a second all.zip reflects a file deleted in between', async () => {
    fs.writeFileSync(path.join(send, 'fleeting.txt'), 'soon gone');
    await page.goto(`${server.origin}/`);
    const zipAll = page.getByRole('button', { name: /ZIP/ });
    assert.ok(zipEntries((await clickAndSave(page, zipAll)).bytes).includes('fleeting.txt'));
    fs.rmSync(path.join(send, 'fleeting.txt'));
    assert.ok(!zipEntries((await clickAndSave(page, zipAll)).bytes).includes('fleeting.txt'));
  });
});

describe('the upload button', () => {
  const uploadCases = [
    { name: 'photo.jpg', bytes: awkwardBytes(11, 200_000) },
    { name: '写真 100% it\'s & co.bin', bytes: awkwardBytes(12, 3 * 1024 * 1024 + 5) },
    { name: 'emoji 😀.txt', bytes: Buffer.from('a line\r\nand another\n') },
  ];
  for (const { name, bytes } of uploadCases) {
    test(`stores ${name} with the same bytes and says so`, async () => {
      await page.goto(`${server.origin}/`);
      const before = server.lines.length;
      await page.locator('#uploadFile').setInputFiles({ name, mimeType: 'application/octet-stream', buffer: bytes });
      const message = await clickForAlert(page, page.getByRole('button', { name: 'アップロード' }));
      assert.equal(message, `アップロード完了: ${name}`);
      assert.equal(await progressWidth(page), '100%');
      assert.ok(fs.readFileSync(path.join(receive, name)).equals(bytes), `stored ${name}`);
      const lines = await server.logLines(before + 1);
      assert.ok(lines[before].endsWith(` UPLoad: ${name}`), lines[before]);
    });
  }

  test('replaces a file of the same name', async () => {
    fs.writeFileSync(path.join(receive, 'again.txt'), 'the old, longer content');
    await page.goto(`${server.origin}/`);
    await page.locator('#uploadFile').setInputFiles({ name: 'again.txt', mimeType: 'text/plain', buffer: Buffer.from('new') });
    assert.equal(await clickForAlert(page, page.getByRole('button', { name: 'アップロード' })),
      'アップロード完了: again.txt');
    assert.equal(fs.readFileSync(path.join(receive, 'again.txt'), 'utf8'), 'new');
  });

  test('with nothing chosen asks for a file and sends nothing', async () => {
    await page.goto(`${server.origin}/`);
    const stored = fs.readdirSync(receive).sort();
    const logged = server.lines.length;
    const message = await clickForAlert(page, page.getByRole('button', { name: 'アップロード' }));
    assert.equal(message, 'ファイルを選択してください');
    assert.equal(await progressWidth(page), '0%');
    // A follow-up request proves the server is idle and logged nothing for the empty click.
    await clickAndSave(page, page.getByText('top.txt', { exact: true }));
    const lines = await server.logLines(logged + 1);
    assert.equal(lines.length, logged + 1);
    assert.ok(lines[logged].endsWith(' DownLoad: top.txt'), lines[logged]);
    assert.deepEqual(fs.readdirSync(receive).sort(), stored);
  });
});
