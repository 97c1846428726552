// What the page's tests read and do, as a user sees and acts: the windows as the page
// shows them, input through puppeteer's mouse, keyboard and touchscreen, which the
// browser delivers as real input events to whatever has the focus.
'use strict';

const assert = require('node:assert/strict');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Records, in the page, when each window was first shown and when the last Enter and
// double-click came, on the page's clock.
async function watch(page)
{
    await page.evaluate(() => {
        window.mvSeen = {};
        window.mvKeys = [];
        const note = (node) => {
            if (node.classList?.contains('mv-window') && !node.hidden && !(node.dataset.id in window.mvSeen))
                window.mvSeen[node.dataset.id] = performance.now();
        };
        new MutationObserver((records) => {
            for (const record of records)
                note(record.target);
        }).observe(document.getElementById('mv-screen'), { attributes: true, attributeFilter: ['hidden'], subtree: true });
        document.addEventListener('keydown', (e) => window.mvKeys.push({ key: e.key, time: e.timeStamp }), true);
    });
}

// The windows on the page, as the user sees them: kind, place and size on the page, shown.
async function windows(page)
{
    return page.$$eval('#mv-screen > .mv-window', (nodes) => nodes.map((node) => {
        const r = node.getBoundingClientRect();
        return { id: node.dataset.id, kind: node.classList.contains('mv-dialog') ? 'dialog'
            : node.classList.contains('mv-sprite') ? 'sprite' : 'frameless',
            // A hidden window has no box on the page: its size is the one it is given.
            x: node.hidden ? null : r.left, y: node.hidden ? null : r.top,
            width: node.hidden ? parseFloat(node.style.width) : r.width,
            height: node.hidden ? parseFloat(node.style.height) : r.height, shown: !node.hidden,
            title: node.querySelector('.mv-title')?.textContent ?? null };
    }));
}

async function wizard(page)
{
    return page.evaluate(() => {
        const dialog = document.querySelector('#mv-screen > .mv-dialog');
        if (!dialog)
            return null;
        const visible = (e) => e && !e.hidden && e.getClientRects().length > 0;
        const input = dialog.querySelector('input');
        const buttons = [...dialog.querySelectorAll('.mv-button')];
        return {
            shown: visible(dialog),
            title: dialog.querySelector('.mv-title').textContent,
            message: dialog.querySelector('textarea').value,
            label: dialog.querySelector('.mv-label').textContent,
            input: visible(input) ? input.value : null,
            buttons: buttons.map((b) => ({ caption: b.textContent, enabled: !b.disabled, focused: document.activeElement === b })),
            inputFocused: document.activeElement === input,
        };
    });
}

async function box(page)
{
    return page.evaluate(() => {
        const box = document.querySelector('.mv-box');
        if (!box)
            return null;
        const r = box.getBoundingClientRect();
        return { title: box.querySelector('.mv-title').textContent, text: box.querySelector('.mv-box-text').textContent,
            x: r.left, y: r.top, width: r.width, height: r.height,
            warning: !!box.querySelector('.mv-box-icon-3'), focused: document.activeElement?.textContent === 'OK' };
    });
}

async function ended(page)
{
    return page.evaluate(() => !document.getElementById('mv-ended').hidden);
}

// A button's centre on the page, by its caption.
async function buttonCentre(page, caption)
{
    return page.evaluate((caption) => {
        const b = [...document.querySelectorAll('.mv-button')].find((e) => e.textContent === caption);
        const r = b.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, caption);
}

async function click(page, caption)
{
    const { x, y } = await buttonCentre(page, caption);
    await page.mouse.click(x, y);
}

// Types into whatever has the focus, after selecting all of it (Ctrl+A).
async function retype(page, text)
{
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    if (text === '')
        await page.keyboard.press('Backspace');
    else
        await page.keyboard.type(text);
}

// From the welcome to the summary with Enter, the name and both counts typed.
async function walkToSummary(page, { name = 'Alice', penguins = null, loukoums = null } = {})
{
    await page.keyboard.press('Enter');
    await page.keyboard.type(name);
    await page.keyboard.press('Enter');
    if (penguins !== null)
        await retype(page, penguins);
    await page.keyboard.press('Enter');
    if (loukoums !== null)
        await retype(page, loukoums);
    await page.keyboard.press('Enter');
    const shown = await wizard(page);
    assert.match(shown.message, /^Vérification des informations :/);
    return shown;
}

// Holds a finger at x, y for `ms`. Halfway, the page gets the menu event that a browser
// raises for a long press, at the finger, on what is under it then (headless Chromium makes
// no long-press gesture of its own); what comes back is whether the page let the browser's
// menu show. `during` runs while the finger is down.
async function hold(page, x, y, ms, during = async () => {})
{
    await page.touchscreen.touchStart(x, y);
    await during();
    await sleep(ms / 2);
    const menuShown = await page.evaluate((x, y) => {
        const target = document.elementFromPoint(x, y) || document.body;
        return target.dispatchEvent(new MouseEvent('contextmenu', { clientX: x, clientY: y, button: 2, bubbles: true,
            cancelable: true, composed: true, view: window }));
    }, x, y);
    await sleep(ms / 2);
    await page.touchscreen.touchEnd();
    return menuShown;
}

async function until(what, test, { timeout = 5000, every = 10 } = {})
{
    const end = Date.now() + timeout;
    for (;;) {
        const value = await what();
        if (test(value))
            return value;
        if (Date.now() > end)
            assert.fail(`timed out waiting; last seen ${JSON.stringify(value)}`);
        await sleep(every);
    }
}

module.exports = { sleep, watch, windows, wizard, box, ended, buttonCentre, click, retype, walkToSummary, until, hold };
