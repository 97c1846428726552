// Headless Chromium for the page's tests and benchmark: the system's browser (found on
// the PATH or named by MORVALINE_CHROMIUM), a fresh profile, nothing from the network.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const kRoot = path.resolve(__dirname, '..', '..');
const kPage = process.env.MORVALINE_PAGE || path.join(kRoot, 'dist', 'morvaline.html');

function findChromium()
{
    if (process.env.MORVALINE_CHROMIUM)
        return process.env.MORVALINE_CHROMIUM;
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
        for (const dir of (process.env.PATH || '').split(path.delimiter)) {
            const candidate = path.join(dir, name);
            if (fs.existsSync(candidate))
                return candidate;
        }
    }
    throw new Error('No Chromium on the PATH: install it or set MORVALINE_CHROMIUM');
}

// A browser of its own for each test file; `viewport` its page's size.
async function launch({ width = 1280, height = 800, deviceScaleFactor = 1, hasTouch = false } = {})
{
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morvaline-web-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-extensions', `--user-data-dir=${profile}`,
        '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
        `--window-size=${width},${height}`];
    if (process.getuid?.() === 0)
        args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
        defaultViewport: { width, height, deviceScaleFactor, hasTouch, isMobile: hasTouch } });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return browser;
}

// The page opened from disk, once `wait` shows; what it asks of the network and its script's
// errors are kept for the tests to check.
async function open(browser, { file = kPage, wait = '#mv-screen > .mv-dialog:not([hidden])' } = {})
{
    const page = await browser.newPage();
    const requests = [];
    page.on('request', (request) => {
        if (!request.url().startsWith('file:') && !request.url().startsWith('data:') && !request.url().startsWith('blob:'))
            requests.push(request.url());
    });
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto('file://' + file, { waitUntil: 'load' });
    // The program starts once its code is compiled, which may be after the load.
    if (wait)
        await page.waitForSelector(wait);
    page.outsideRequests = requests;
    page.scriptErrors = errors;
    return page;
}

module.exports = { launch, open, kPage, kRoot };
