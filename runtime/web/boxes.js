// The layer's message boxes in the page, modal over the whole page, and the end. A box
// waits inside the handler that opened it: the program sleeps (Asyncify) while the page
// runs, and wakes when the box is answered or a tick is due.

mergeInto(LibraryManager.library, {
    $MVBoxes: {
        boxKey: function (e) {
            e.stopPropagation();
            var box = MV.boxes[MV.boxes.length - 1];
            if (!box || box.closed) {
                e.preventDefault();
                return;
            }
            if (e.key === 'Enter' || e.key === 'Escape' || e.key === ' ') {
                e.preventDefault();
                MVBoxes.closeBox(box, 1, e.keyCode, e.timeStamp);
            } else if (e.key === 'Tab') {
                e.preventDefault();
                box.ok.focus({ preventScroll: true });
            } else if (!e.ctrlKey && !e.metaKey) {
                e.preventDefault();
            }
        },
        closeBox: function (box, device, code, time) {
            if (box.closed)
                return;
            box.closed = { device: device, code: code, time: time };
            if (MV.boxes[MV.boxes.length - 1] === box)
                MV.boxes.pop();
            // The box goes when the program has its answer: until then the page is still
            // the box's, and what the user types meanwhile goes nowhere.
            if (MV.waker)
                setTimeout(MVBoxes.wake, 0);
        },
        wake: function () {
            var waker = MV.waker;
            if (!waker)
                return;
            MV.waker = null;
            clearTimeout(waker.timer);
            if (waker.box.closed) {
                waker.box.root.remove();
                MVBoxes.modal();
                // The focus goes back where it was, as a desktop gives it back to the owner.
                var back = waker.box.focused;
                if (back && back.isConnected)
                    back.focus({ preventScroll: true });
            }
            waker.wakeUp(waker.box.closed ? 1 : 0);
        },
        modal: function () {
            document.getElementById('mv-modal').hidden = MV.boxes.length === 0;
        },
    },

    mv_box_open__deps: ['$MV'],
    mv_box_open: function (title, titleLength, text, textLength, icon, owner) {
        MVTaskbar.menu(null);
        var box = { };
        var root = MV.element('div', 'mv-window mv-dialog mv-box', document.body);
        root.setAttribute('role', 'alertdialog');
        var bar = MV.element('div', 'mv-titlebar', root);
        var caption = MV.element('span', 'mv-title', bar);
        caption.textContent = MV.text(title, titleLength);
        var close = MV.element('button', 'mv-close', bar);
        close.type = 'button';
        close.tabIndex = -1;
        close.setAttribute('aria-label', 'Fermer');
        var client = MV.element('div', 'mv-client mv-box-client', root);
        if (icon)
            MV.element('div', 'mv-box-icon mv-box-icon-' + icon, client);
        var message = MV.element('div', 'mv-box-text', client);
        message.textContent = MV.text(text, textLength);
        var row = MV.element('div', 'mv-box-buttons', client);
        var ok = MV.element('button', 'mv-button mv-default', row);
        ok.type = 'button';
        ok.textContent = 'OK';
        box.root = root;
        box.ok = ok;
        box.focused = document.activeElement;
        var pressed = null;
        ok.addEventListener('pointerdown', function (e) {
            pressed = { code: e.button + 1, time: e.timeStamp };
        });
        ok.addEventListener('click', function (e) {
            if (pressed)
                MVBoxes.closeBox(box, 2, pressed.code, pressed.time);
            else
                MVBoxes.closeBox(box, 1, 32, e.timeStamp);
        });
        close.addEventListener('click', function (e) {
            MVBoxes.closeBox(box, 2, 1, e.timeStamp);
        });
        MV.boxes.push(box);
        MV.boxDepth++;
        MVBoxes.modal();
        root.style.zIndex = String(++MV.top + 100000);
        // Centred on its owner, else on the screen; kept on the screen.
        var r = root.getBoundingClientRect();
        var w = MV.windows[owner], cx = window.innerWidth / 2, cy = window.innerHeight / 2;
        if (w && w.shown) {
            var o = w.root.getBoundingClientRect();
            cx = o.left + o.width / 2;
            cy = o.top + o.height / 2;
        }
        root.style.left = Math.max(0, Math.round(cx - r.width / 2)) + 'px';
        root.style.top = Math.max(0, Math.round(cy - r.height / 2)) + 'px';
        ok.focus({ preventScroll: true });
    },
    mv_box_wait__deps: ['$MV'],
    mv_box_wait: function (timeout, device, code, time) {
        // Called again when the program wakes up: the box it waits for is MV.closing.
        var rewinding = Asyncify.state === Asyncify.State.Rewinding;
        var box = rewinding ? MV.closing : MV.boxes[MV.boxes.length - 1];
        var result = 1;
        if (box && (rewinding || !box.closed)) {
            MV.closing = box;
            result = Asyncify.handleSleep(function (wakeUp) {
                MV.waker = { box: box, wakeUp: wakeUp, timer: setTimeout(MVBoxes.wake, Math.max(0, timeout)) };
            });
        }
        if (Asyncify.state === Asyncify.State.Unwinding)
            return 0;
        MV.closing = null;
        if (result && box && box.closed) {
            HEAP32[device >> 2] = box.closed.device;
            HEAP32[code >> 2] = box.closed.code;
            HEAPF64[time >> 3] = box.closed.time;
            MV.boxDepth--;
        }
        return result;
    },
    mv_box_close__deps: ['$MV'],
    mv_box_close: function () {
        var box = MV.boxes.pop();
        if (box) {
            box.root.remove();
            box.closed = { device: 0, code: 0, time: 0 };
            MV.boxDepth--;
        }
        MVBoxes.modal();
    },
    mv_end__deps: ['$MV'],
    mv_end: function (status) {
        MV.ended = true;
        if (MV.timer)
            clearTimeout(MV.timer);
        MV.timer = 0;
        MVTaskbar.menu(null);
        document.getElementById('mv-screen').replaceChildren();
        MVTaskbar.taskbar().replaceChildren();
        var end = document.getElementById('mv-ended');
        end.hidden = false;
        end.dataset.status = String(status);
        var again = document.getElementById('mv-again');
        again.addEventListener('click', function () {
            location.reload();
        });
        again.focus({ preventScroll: true });
    },
});
