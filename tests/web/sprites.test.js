// The launch and the sprites in the page: N + M windows, their first ticks on time, a
// penguin's jump on touch, a loukoum's wrap, a resized viewport, the stop window's
// double-click and its task-bar close, the same on a touch device, a touch held, and no
// burst after a freeze.
'use strict';

const assert = require('node:assert/strict');
const { after, test } = require('node:test');
const { launch, open } = require('./browser.js');
const face = require('./face.js');

const browsers = [];
after(async () => {
    for (const browser of browsers)
        await browser.close();
});

async function started(options = {}, counts = {})
{
    const browser = await launch(options);
    browsers.push(browser);
    const page = await open(browser);
    await face.walkToSummary(page, counts);
    await face.watch(page);
    return page;
}

async function oui(page)
{
    await page.keyboard.press('Enter');
    return page.evaluate(() => window.mvKeys.at(-1).time);
}

const sprites = async (page) => (await face.windows(page)).filter((w) => w.kind === 'sprite');
const penguins = async (page) => (await sprites(page)).filter((w) => w.width === 122);
const loukoums = async (page) => (await sprites(page)).filter((w) => w.width === 98);

test('Oui shows the stop window at 0, 0, hides the wizard and makes N + M hidden sprites, each first shown at its interval', async () => {
    const page = await started({}, { penguins: '3', loukoums: '4' });
    const launched = await oui(page);
    const all = await face.windows(page);
    const stop = all.filter((w) => w.kind === 'frameless');
    assert.deepEqual(stop.map((w) => [w.x, w.y, w.width, w.height, w.shown]), [[0, 0, 55, 17, true]]);
    assert.equal(await page.$eval('.mv-frameless .mv-label', (e) => e.textContent), 'Arrêter ça !');
    assert.equal(all.find((w) => w.kind === 'dialog').shown, false);
    assert.deepEqual([(await penguins(page)).length, (await loukoums(page)).length], [3, 4]);
    const buttons = await page.$$eval('#mv-taskbar .mv-task:not([hidden])', (nodes) => nodes.map((n) => n.textContent));
    assert.deepEqual(buttons, ['Stop !']);
    await face.sleep(1500);
    // Penguin i first at 100 i + 1000 ms, loukoum i at 10 i + 10 ms, from the Enter that launched them.
    const seen = await page.evaluate(() => window.mvSeen);
    const ids = (await sprites(page)).map((w) => w.id);
    const firstTicks = ids.map((id) => seen[id] === undefined ? null : seen[id] - launched);
    const intervals = [1100, 1200, 1300, 20, 30, 40, 50];
    for (let i = 0; i < intervals.length; ++i) {
        if (intervals[i] > 1400) {
            assert.equal(firstTicks[i], null);
            continue;
        }
        assert.ok(firstTicks[i] !== null && firstTicks[i] >= intervals[i] - 1 && firstTicks[i] < intervals[i] + 120,
            `sprite ${i}: first shown after ${firstTicks[i]} ms, its interval ${intervals[i]} ms`);
    }
    // On the screen, wholly: a penguin's jump and a loukoum's step from its place.
    for (const w of await penguins(page).then((p) => p.filter((x) => x.shown)))
        assert.ok(w.x >= 0 && w.y >= 0 && w.x + w.width <= 1280 && w.y + w.height <= 800, JSON.stringify(w));
});

test('a finger on a penguin makes it jump at once; a loukoum that leaves the screen comes back on the other side', async () => {
    const page = await started({ width: 400, height: 300, hasTouch: true }, { penguins: '1', loukoums: '1' });
    await oui(page);
    const [penguin] = await face.until(() => penguins(page), (p) => p[0].shown, { timeout: 3000 });
    await page.touchscreen.tap(penguin.x + 60, penguin.y + 50);
    const [moved] = await penguins(page);
    assert.notDeepEqual([moved.x, moved.y], [penguin.x, penguin.y], 'the penguin stayed under the finger');
    // The loukoum drifts 10 px every 20 ms: it crosses 400 px in under a second, and wraps.
    const track = [];
    for (let i = 0; i < 200; ++i) {
        const [l] = await loukoums(page);
        track.push([l.x, l.y]);
        await face.sleep(10);
    }
    const wrapped = track.some(([x, y], i) => i > 0 && (
        (track[i - 1][0] > 400 - 10 && x === -98) || (track[i - 1][0] < -98 + 10 && x === 400)
        || (track[i - 1][1] > 300 - 10 && y === -103) || (track[i - 1][1] < -103 + 10 && y === 300)));
    assert.ok(wrapped, `no wrap in ${JSON.stringify(track.filter((_, i) => i % 10 === 0))}`);
    assert.ok(track.every(([x, y]) => x >= -98 && x <= 400 + 10 && y >= -103 && y <= 300 + 10), 'strayed off');
});

test('a resized viewport is the new screen at the next jump', async () => {
    const page = await started({}, { penguins: '2', loukoums: '0' });
    await oui(page);
    await face.until(() => penguins(page), (p) => p[0].shown, { timeout: 3000 });
    await page.setViewport({ width: 500, height: 400 });
    await face.sleep(2400); // both have ticked again
    for (const w of await penguins(page))
        assert.ok(w.shown && w.x + w.width <= 500 && w.y + w.height <= 400, JSON.stringify(w));
});

test('the stop window\'s Fermer hides it and the sprites go on; a double-click on it ends everything at once', async () => {
    const page = await started({}, { penguins: '0', loukoums: '2' });
    await oui(page);
    await page.click('#mv-taskbar .mv-task:not([hidden])', { button: 'right' });
    await page.click('#mv-menu .mv-menu-item');
    assert.deepEqual((await face.windows(page)).filter((w) => w.kind === 'frameless'), []);
    assert.equal(await page.$$eval('#mv-taskbar .mv-task:not([hidden])', (n) => n.length), 0);
    const before = await loukoums(page);
    await face.sleep(200);
    assert.notDeepEqual(await loukoums(page), before, 'the sprites stopped');
    assert.equal(await face.ended(page), false);

    const second = await started({}, { penguins: '1', loukoums: '2' });
    await oui(second);
    await face.sleep(100);
    // A single click does nothing.
    await second.mouse.click(50, 8);
    assert.equal(await face.ended(second), false);
    await second.mouse.click(54, 16, { count: 2 });
    assert.equal(await face.ended(second), true);
    assert.deepEqual(await face.windows(second), []);
    assert.equal(await second.$$eval('#mv-taskbar .mv-task', (n) => n.length), 0);
    const timers = await second.evaluate(() => new Promise((resolve) => {
        const seen = Object.keys(window.mvSeen).length;
        setTimeout(() => resolve(Object.keys(window.mvSeen).length - seen + document.querySelectorAll('.mv-window').length), 1300);
    }));
    assert.equal(timers, 0, 'a window came back after the end');
});

test('on a touch device the wizard plays with taps and a double tap on the stop label ends the program', async () => {
    const page = await started({ width: 412, height: 800, deviceScaleFactor: 2.625, hasTouch: true },
        { penguins: '1', loukoums: '1' });
    const oui = await face.buttonCentre(page, 'Oui');
    await page.touchscreen.tap(oui.x, oui.y);
    assert.equal((await face.windows(page)).find((w) => w.kind === 'dialog').shown, false);
    await page.touchscreen.tap(20, 8);
    await face.sleep(300);
    assert.equal(await face.ended(page), false, 'a single tap ended it');
    await page.touchscreen.tap(20, 8);
    await face.sleep(120);
    await page.touchscreen.tap(20, 8);
    assert.equal(await face.ended(page), true);
});

const kPhone = { width: 412, height: 800, deviceScaleFactor: 2.625, hasTouch: true };

test('a touch held on a penguin is a press held: it jumps at the touch, and no menu comes over it', async () => {
    const page = await started(kPhone, { penguins: '1', loukoums: '0' });
    const oui = await face.buttonCentre(page, 'Oui');
    await page.touchscreen.tap(oui.x, oui.y);
    const [penguin] = await face.until(() => penguins(page), (p) => p[0]?.shown);
    const held = await face.hold(page, penguin.x + 60, penguin.y + 50, 1000, async () => {
        await face.until(() => penguins(page), (p) => p[0].x !== penguin.x || p[0].y !== penguin.y, { timeout: 500 });
    });
    assert.equal(held, false, 'a menu where it was touched');
    const [jumped] = await penguins(page);
    assert.equal(await face.hold(page, jumped.x + 60, jumped.y + 50, 1000), false, 'a menu where it landed');
});

test('a touch held on the stop label brings no menu, and a tap after it is no double tap', async () => {
    const page = await started(kPhone, { penguins: '0', loukoums: '0' });
    const oui = await face.buttonCentre(page, 'Oui');
    await page.touchscreen.tap(oui.x, oui.y);
    assert.equal(await face.hold(page, 20, 8, 1000), false, 'a menu over the label');
    await page.touchscreen.tap(20, 8);
    await face.sleep(100);
    assert.equal(await face.ended(page), false, 'a hold and then a tap ended it');
    await face.sleep(600);
    await page.touchscreen.tap(20, 8);
    await face.sleep(120);
    await page.touchscreen.tap(20, 8);
    assert.equal(await face.ended(page), true, 'a double tap after the hold did not end it');
});

test('after the page was frozen, as a hidden tab, each sprite moves once and goes on at its rate: no burst', async () => {
    const page = await started({}, { penguins: '0', loukoums: '3' });
    await oui(page);
    await face.sleep(300);
    await page.evaluate(() => {
        window.mvMoves = {};
        new MutationObserver((records) => {
            const now = performance.now();
            for (const record of records)
                (window.mvMoves[record.target.dataset.id] ??= []).push(now);
        }).observe(document.getElementById('mv-screen'), { attributes: true, attributeFilter: ['style'], subtree: true });
        window.mvFrozen = performance.now();
    });
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
    await face.sleep(1000);
    await cdp.send('Page.setWebLifecycleState', { state: 'active' });
    await face.sleep(400);
    const { moves, frozen } = await page.evaluate(() => ({ moves: window.mvMoves, frozen: window.mvFrozen }));
    const ids = (await loukoums(page)).map((w) => w.id);
    const intervals = [20, 30, 40];
    const kSpan = 100;
    for (let i = 0; i < ids.length; ++i) {
        const times = moves[ids[i]] ?? [];
        // The first move after a gap of most of the freeze is the page's return.
        const back = times.findIndex((t, k) => t - (k > 0 ? times[k - 1] : frozen) > 500);
        assert.ok(back >= 0, `loukoum ${i}: no pause in its moves ${JSON.stringify(times.map((t) => Math.round(t - frozen)))}`);
        const burst = times.filter((t) => t >= times[back] && t < times[back] + kSpan).length;
        // The late move, then one at each point of its grid, the first of which may come at once.
        assert.ok(burst <= Math.ceil(kSpan / intervals[i]) + 1,
            `loukoum ${i} (every ${intervals[i]} ms) moved ${burst} times in the ${kSpan} ms after the return`);
        assert.ok(times.length - back >= 400 / intervals[i] / 2, `loukoum ${i} stopped after the return`);
    }
});
