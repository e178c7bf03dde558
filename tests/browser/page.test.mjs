// The share page in Chromium: what it shows, and that its file links save the exact bytes under
// the exact name, whatever characters the name holds.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ShareSession, awkwardBytes, clickAndSave, progressWidth } from './support.mjs';

// Names that break one of the page's three escaping layers or the server's single decoding
// when any of them is missing or done twice.
const NAMED_FILES = [
  'a b.txt',
  'c+d.txt',
  '100%.txt',
  '%41%2F.txt', // decoded twice it would become "A/.txt"
  "it's.txt",
  'R&D &amp; co.txt',
  'back\\slash.txt',
  'q?x=1#frag.txt',
  '日本語のファイル.txt',
  'emoji 😀🎉.bin',
];
const NESTED = 'docs/深い folder/nested 100% it\'s.bin';
const MARKUP_FILE = '<img src=x onerror="window.__pwned=1">.txt';
const MARKUP_FOLDER = '<script>window.__pwned=2<\\script>';

const contents = new Map(
  [...NAMED_FILES, NESTED].map((name, i) => [name, awkwardBytes(i + 1, 300 + 977 * i)]));
// Large enough to arrive in many chunks, so the bar moves through intermediate widths.
const BIG = 'big.bin';
contents.set(BIG, awkwardBytes(99, 3 * 1024 * 1024 + 17));

let session, server, page;

before(async () => {
  session = await ShareSession.start({
    ...Object.fromEntries(contents),
    [MARKUP_FILE]: 'markup',
    [`${MARKUP_FOLDER}/inside.txt`]: 'inside',
    '.hidden-folder/secret.txt': 'secret',
    '.hidden-file.txt': 'dot file',
    'empty folder/': null,
  });
  ({ server, page } = session);
});

after(async () => {
  await session?.close();
});

describe('the share page', () => {
  test('shows the fixed header, an empty progress bar and the listing', async () => {
    await page.goto(`${server.origin}/`);
    const header = page.locator('#fixedHeader');
    assert.equal(await header.evaluate((el) => getComputedStyle(el).position), 'fixed');
    // Scrolled to the end of the listing, the header is still at the top of the window.
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    assert.ok(await page.evaluate(() => window.scrollY) > 0, 'the listing is long enough to scroll');
    assert.equal(await header.evaluate((el) => el.getBoundingClientRect().top), 0);
    await page.evaluate(() => window.scrollTo(0, 0));
    assert.ok(await page.locator('#uploadFile[type=file]').isVisible());
    assert.ok(await page.getByRole('button', { name: 'アップロード' }).isVisible());
    assert.ok(await page.getByRole('button', { name: '📦 全ファイルをZIPにまとめてダウンロード' })
      .isVisible());
    assert.equal(await progressWidth(page), '0%');
    assert.equal(await page.locator('#progressBox').evaluate((el) => el.offsetHeight), 18);


    const top = page.locator('body > div > ul').last();
    const topFiles = await top.locator(':scope > li > a').allTextContents();
    for (const name of NAMED_FILES) assert.ok(topFiles.includes(name), `${name} listed`);
    assert.ok(topFiles.includes('.hidden-file.txt'), 'a dot file is listed like any file');
    assert.ok(await top.getByText(`${BIG}（3.0 MB）`).isVisible());

    // Files before folders; a folder shows its bold name and a [ZIP] link.
    const itemKinds = await top.locator(':scope > li').evaluateAll((items) =>
      items.map((li) => (li.firstElementChild?.tagName === 'B' ? 'folder' : 'file')));
    assert.deepEqual(itemKinds, [...itemKinds].sort((a, b) => (a === b ? 0 : a === 'file' ? -1 : 1)));
    const folders = await top.locator(':scope > li > b').allTextContents();
    assert.deepEqual(folders.sort(), ['docs', 'empty folder', MARKUP_FOLDER].sort());
    assert.equal(await top.locator(':scope > li:has(> b) > a').allTextContents()
      .then((links) => links.every((text) => text === '[ZIP]')), true);
    assert.ok(await page.getByText('nested 100% it\'s.bin', { exact: true }).isVisible());
  });

  test('leaves a dot folder and everything in it out', async () => {
    await page.goto(`${server.origin}/`);
    const text = await page.locator('body').innerText();
    assert.ok(!text.includes('.hidden-folder'));
    assert.ok(!text.includes('secret.txt'));
  });

  test('shows names with markup as text and runs none of it', async () => {
    await page.goto(`${server.origin}/`);
    assert.ok(await page.getByText(MARKUP_FILE, { exact: true }).isVisible());
    assert.ok(await page.locator('b', { hasText: MARKUP_FOLDER }).isVisible());
    assert.equal(await page.locator('li img, li script').count(), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    // Its link still works: the name reaches the script intact.
    const saved = await clickAndSave(page, page.getByText(MARKUP_FILE, { exact: true }));
    assert.equal(saved.bytes.toString(), 'markup');
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
  });
});

describe('a file link', () => {
  const cases = [...NAMED_FILES, NESTED, BIG];
  for (const rel of cases) {
    test(`saves ${rel} byte for byte under its name`, async () => {
      await page.goto(`${server.origin}/`);
      const name = rel.split('/').pop();
      const logged = server.lines.length;
      const saved = await clickAndSave(page, page.getByText(name, { exact: true }));
      // Chromium itself replaces characters that no file system should get ("\", "?").
      assert.equal(saved.name, name.replace(/[\\?]/g, '_'));
      assert.ok(saved.bytes.equals(contents.get(rel)), `bytes of ${rel}`);
      const lines = await server.logLines(logged + 1);
      assert.match(lines[logged], /^\d{4}\/\d\d\/\d\d \d\d:\d\d {2}127\.0\.0\.1 DownLoad: /);
      assert.ok(lines[logged].endsWith(` DownLoad: ${rel}`), lines[logged]);
      assert.equal(await progressWidth(page), '100%');
    });
  }

  test('leaves the page in place', async () => {
    await page.goto(`${server.origin}/`);
    await page.evaluate(() => { window.__marker = 'still here'; });
    await clickAndSave(page, page.getByText('a b.txt', { exact: true }));
    assert.equal(page.url(), `${server.origin}/`);
    assert.equal(await page.evaluate(() => window.__marker), 'still here');
  });
});
