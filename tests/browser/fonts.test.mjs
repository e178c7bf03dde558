// The share page's own texts as Chromium draws them on this machine: every character from a face
// that has it, as on a phone, rather than the empty box of a missing glyph.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { ShareSession } from './support.mjs';

let session;

before(async () => {
  session = await ShareSession.start({ 'a.txt': 'a' });
});

after(async () => {
  await session?.close();
});

// The faces Chromium used for the text of the element that selector finds, with their glyphs.
async function facesOf(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument');
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts.map((font) => `${font.familyName}: ${font.glyphCount}`);
  } finally {
    await cdp.detach();
  }
}

test('the zip-all button draws its emoji from a colour emoji face', async () => {
  const { page, server } = session;
  await page.goto(`${server.origin}/`);
  assert.match(await page.locator('.zip-btn').innerText(), /^📦 /);
  const faces = await facesOf(page, '.zip-btn');
  assert.ok(faces.some((face) => /Emoji: [1-9]/.test(face)), faces.join(', '));
});
