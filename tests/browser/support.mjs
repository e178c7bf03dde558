// Shared set-up for the browser tests: a quillbox-serve on a free loopback port with temporary
// folders, and Debian's Chromium with a throw-away profile, driven by playwright-core.
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const SERVE = process.env.QUILLBOX_SERVE ??
  path.resolve(import.meta.dirname, '../../build/bin/quillbox-serve');
export const CHROMIUM = process.env.QUILLBOX_CHROMIUM ?? '/usr/bin/chromium';

// Generous, but every wait ends: a stalled server fails the test instead of hanging CTest.
export const STEP_TIMEOUT_MS = 30_000;

export function tempDir(label) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `quillbox-browser-${label}-`));
}

// Writes { 'a/b.txt': Buffer|string, 'empty/': null } below root; a key ending in "/" is a folder.
export function writeTree(root, tree) {
  for (const [rel, content] of Object.entries(tree)) {
    const full = path.join(root, rel);
    if (rel.endsWith('/')) {
      fs.mkdirSync(full, { recursive: true });
      continue;
    }
    fs.mkdirSync(path.dirname(full), { recursive: true });
    fs.writeFileSync(full, content);
  }
}

// Bytes that survive no accidental text conversion: every byte value, CR/LF pairs, a NUL run.
export function awkwardBytes(seed, length) {
  const bytes = Buffer.alloc(length);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < length; i++) {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    bytes[i] = x & 0xff;
  }
  if (length > 8) bytes.write('\r\n\0\0\r\n', 0, 'latin1');
  return bytes;
}

export class Server {
  static async start(sendDir, receiveDir) {
    const server = new Server();
    server.proc = spawn(SERVE, [sendDir, receiveDir, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    server.lines = [];
    server.waiters = [];
    let stderr = '';
    server.proc.stderr.on('data', (chunk) => { stderr += chunk; });
    const reader = createInterface({ input: server.proc.stdout });
    const listening = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('quillbox-serve did not start')), STEP_TIMEOUT_MS);
      server.proc.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`quillbox-serve exited with ${code}: ${stderr}`));
      });
      reader.on('line', (line) => {
        const match = /^quillbox-serve: listening on port (\d+)/.exec(line);
        if (match) {
          clearTimeout(timer);
          resolve(Number(match[1]));
          return;
        }
        server.lines.push(line);
        server.waiters = server.waiters.filter((waiter) => !waiter());
      });
    });
    server.port = await listening;
    server.origin = `http://127.0.0.1:${server.port}`;
    return server;
  }

  // Resolves with the activity log once it holds at least count lines.
  logLines(count) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`expected ${count} log lines, got:\n${this.lines.join('\n')}`)),
        STEP_TIMEOUT_MS);
      const check = () => {
        if (this.lines.length < count) return false;
        clearTimeout(timer);
        resolve(this.lines.slice());
        return true;
      };
      if (!check()) this.waiters.push(check);
    });
  }

  async stop() {
    if (this.proc.exitCode !== null) return;
    const exited = once(this.proc, 'exit');
    this.proc.kill('SIGTERM');
    await exited;
  }
}

// extra: further context options, e.g. { isMobile: true, deviceScaleFactor: 3 } for a phone.
export async function launchBrowser(viewport = { width: 1280, height: 800 }, extra = {}) {
  const profile = tempDir('profile');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    acceptDownloads: true,
    viewport,
    ...extra,
    timeout: STEP_TIMEOUT_MS,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  context.setDefaultTimeout(STEP_TIMEOUT_MS);
  // Nothing may leave the loopback address, whatever the page or the browser itself tries.
  await context.route((url) => url.hostname !== '127.0.0.1', (route) => route.abort());
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// A send folder filled from tree, an empty receive folder, a server on them and a browser with
// one page: what every browser test file starts from. close() ends it all, however far start got.
export class ShareSession {
  static async start(tree) {
    const session = new ShareSession();
    try {
      session.send = tempDir('send');
      session.receive = tempDir('receive');
      writeTree(session.send, tree);
      session.server = await Server.start(session.send, session.receive);
      session.browser = await launchBrowser();
      session.page = session.browser.context.pages()[0] ?? await session.browser.context.newPage();
      return session;
    } catch (error) {
      await session.close();
      throw error;
    }
  }

  async close() {
    await this.browser?.close();
    await this.server?.stop();
    for (const dir of [this.send, this.receive]) if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Clicks whatever starts a download and returns the saved file's name and bytes.
export async function clickAndSave(page, locator) {
  const [download] = await Promise.all([page.waitForEvent('download'), locator.click()]);
  const file = await download.path();
  const failure = await download.failure();
  if (failure) throw new Error(`download of ${download.suggestedFilename()} failed: ${failure}`);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
}

// Archive entry names, as the unzip tool reads them; throws when the bytes are no valid zip.
export function zipEntries(bytes) {
  const dir = tempDir('zip');
  try {
    const file = path.join(dir, 'archive.zip');
    fs.writeFileSync(file, bytes);
    execFileSync('unzip', ['-tqq', file]);
    return execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' })
      .split('\n').filter(Boolean).sort();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The text of the dialog a click opens. The click itself only returns once the dialog is gone,
// so the dialog is accepted as it appears.
export async function clickForAlert(page, locator) {
  const shown = new Promise((resolve) => {
    page.once('dialog', async (dialog) => {
      resolve(dialog.message());
      await dialog.accept();
    });
  });
  await locator.click();
  return shown;
}

export function progressWidth(page) {
  return page.locator('#progressBar').evaluate((bar) => bar.style.width);
}

// The [ZIP] link that follows a folder's bold name.
export function folderZipLink(page, folder) {
  const exact = new RegExp(`^${folder.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
  return page.locator('li > b').filter({ hasText: exact }).locator('xpath=following-sibling::a[1]');
}
