// Runs a behaviour test runner built for the page (an HTML file of GoogleTest) in
// headless Chromium: its output printed as it comes, its status the exit status.
// Usage: node suite.js RUNNER.html [--gtest_filter=...]
'use strict';

const path = require('node:path');
const { launch } = require('./browser.js');

async function main()
{
    const [file, ...args] = process.argv.slice(2);
    // The screen of the behaviour tests, as the desktops' faces give it.
    const browser = await launch({ width: 1280, height: 1024 });
    let status = 1;
    try {
        const page = await browser.newPage();
        // The runner's end is GoogleTest's last line: the count passed, or the failed listed.
        let done;
        const ended = new Promise((resolve) => {
            done = resolve;
        });
        page.on('console', (message) => {
            const text = message.text();
            console.log(text);
            if (/^ ?\d+ FAILED TESTS?$/.test(text))
                done(1);
            else if (/^\[  PASSED  \] \d+ tests?\.$/.test(text))
                setTimeout(() => done(0), 200);
        });
        page.on('pageerror', (error) => {
            console.log(`page error: ${error}`);
            done(1);
        });
        // GoogleTest's arguments ride in the address's query; the runner reads them.
        const query = args.map((arg) => 'arg=' + encodeURIComponent(arg)).join('&');
        await page.goto('file://' + path.resolve(file) + (query ? '?' + query : ''), { waitUntil: 'load' });
        status = await ended;
    } finally {
        await browser.close();
    }
    process.exitCode = status;
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
