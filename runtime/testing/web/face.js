// The test face's side in the page: input given as the browser gives it (events to the
// element that has the focus, or to the one under the pointer, with the browser's own
// default action where a script's event has none), the layer's boxes answered where the
// page waits for them, and the shows and hides of the windows as the page makes them.

mergeInto(LibraryManager.library, {
    $MVT__deps: ['$MV', '$MVBoxes'],
    $MVT: {
        queue: [],
        clipboard: '',
        // Runs the input now, or after the rest when the program is busy.
        give: function (queued, input) {
            if (queued)
                MVT.queue.push(input);
            else
                input();
        },
        key: function (type, key, code, keyCode, shift, ctrl) {
            var target = document.activeElement || document.body;
            var e = new KeyboardEvent(type, { key: key, code: code, shiftKey: !!shift, ctrlKey: !!ctrl, bubbles: true,
                cancelable: true, composed: true });
            Object.defineProperty(e, 'keyCode', { value: keyCode });
            Object.defineProperty(e, 'which', { value: keyCode });
            return target.dispatchEvent(e) ? target : null;
        },
        editable: function (e) {
            return e && (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA') && !e.readOnly && !e.disabled;
        },
        edit: function (e, text, start, end, inputType) {
            e.setRangeText(text, start, end, 'end');
            e.dispatchEvent(new InputEvent('input', { inputType: inputType, data: text || null, bubbles: true }));
        },
        // What the browser does with a key nothing prevented.
        defaultAction: function (e, key, ctrl, shift) {
            if (!e)
                return;
            // A button clicks on Enter at once, on Space when it is released (press).
            if (e.tagName === 'BUTTON') {
                if (key === 'Enter')
                    e.click();
                return;
            }
            if (!(e.tagName === 'INPUT' || e.tagName === 'TEXTAREA'))
                return;
            var s = e.selectionStart, t = e.selectionEnd, n = e.value.length;
            // Control with Home or End goes to the text's ends, as Home and End do here.
            if (ctrl && key !== 'Home' && key !== 'End') {
                if (key === 'a')
                    e.setSelectionRange(0, n);
                else if (key === 'c' && t > s)
                    MVT.clipboard = e.value.slice(s, t);
                else if (key === 'x' && t > s && MVT.editable(e)) {
                    MVT.clipboard = e.value.slice(s, t);
                    MVT.edit(e, '', s, t, 'deleteByCut');
                } else if (key === 'v' && MVT.editable(e) && MVT.clipboard) {
                    var pasted = e.tagName === 'INPUT' ? MVT.clipboard.replace(/[\r\n]+/g, '') : MVT.clipboard;
                    MVT.edit(e, pasted, s, t, 'insertFromPaste');
                }
                return;
            }
            if (key === 'Home' || key === 'End') {
                var at = key === 'Home' ? 0 : n;
                e.setSelectionRange(shift ? Math.min(s, at) : at, shift ? Math.max(t, at) : at);
            } else if (key === 'ArrowLeft' || key === 'ArrowRight') {
                var to = key === 'ArrowLeft' ? (s === t ? Math.max(0, s - 1) : s) : (s === t ? Math.min(n, t + 1) : t);
                e.setSelectionRange(to, to);
            } else if ((key === 'Backspace' || key === 'Delete') && MVT.editable(e)) {
                if (s === t) {
                    if (key === 'Backspace' && s > 0)
                        s -= e.value.charCodeAt(s - 1) >= 0xdc00 && e.value.charCodeAt(s - 1) < 0xe000 && s > 1 ? 2 : 1;
                    else if (key === 'Delete' && t < n)
                        t += e.value.charCodeAt(t) >= 0xd800 && e.value.charCodeAt(t) < 0xdc00 ? 2 : 1;
                    else
                        return;
                }
                MVT.edit(e, '', s, t, key === 'Backspace' ? 'deleteContentBackward' : 'deleteContentForward');
            } else if (key === 'Enter' && e.tagName === 'TEXTAREA' && MVT.editable(e)) {
                MVT.edit(e, '\n', s, t, 'insertLineBreak');
            } else if (key.length <= 2) {
                if (MVT.editable(e) && (e.tagName === 'TEXTAREA' || e.value.length < e.maxLength || e.maxLength < 0))
                    MVT.edit(e, key, s, t, 'insertText');
            }
        },
        press: function (key, code, keyCode, shift, ctrl) {
            var down = MVT.key('keydown', key, code, keyCode, shift, ctrl);
            MVT.defaultAction(down, key, ctrl, shift);
            var up = MVT.key('keyup', key, code, keyCode, shift, ctrl);
            if (key === ' ' && up && up.tagName === 'BUTTON')
                up.click();
        },
        pointer: function (target, x, y, button, count) {
            var init = { clientX: x, clientY: y, button: button, buttons: button === 2 ? 2 : 1, bubbles: true,
                cancelable: true, composed: true, pointerType: 'mouse', isPrimary: true, pointerId: 1, detail: count };
            var go = target.dispatchEvent(new PointerEvent('pointerdown', init))
                && target.dispatchEvent(new MouseEvent('mousedown', init));
            // A press focuses what it presses, or takes the focus from what had it.
            if (go) {
                var focusable = target.closest && target.closest('button, input, textarea');
                if (focusable && !focusable.disabled)
                    focusable.focus({ preventScroll: true });
            }
            init.buttons = 0;
            target.dispatchEvent(new PointerEvent('pointerup', init));
            target.dispatchEvent(new MouseEvent('mouseup', init));
            if (button === 0)
                target.dispatchEvent(new MouseEvent('click', init));
            else
                target.dispatchEvent(new MouseEvent('contextmenu', init));
            if (count === 2)
                target.dispatchEvent(new MouseEvent('dblclick', init));
        },
        clickAt: function (x, y, button, twice) {
            var target = document.elementFromPoint(x, y);
            if (!target)
                return;
            MVT.pointer(target, x, y, button, 1);
            if (twice)
                MVT.pointer(document.elementFromPoint(x, y) || target, x, y, button, 2);
        },
    },

    mvt_start__deps: ['$MVT'],
    mvt_start: function () {
        MVT.queue = [];
        MVT.clipboard = '';
        // The page of the last session's end is the next session's screen again.
        MV.ended = false;
        document.getElementById('mv-ended').hidden = true;
    },
    // The page's show and hide, told to the program's side as the page makes them.
    mv_window_show__deps: ['$MVT'],
    mv_window_show: function (id, shown) {
        var w = MV.show(id, shown);
        if (!w)
            return;
        var r = w.root.getBoundingClientRect();
        _mvt_window_changed(id, shown ? 1 : 0, shown ? r.left : w.x, shown ? r.top : w.y);
    },
    mvt_process__deps: ['$MVT'],
    mvt_process: function () {
        while (MVT.queue.length)
            MVT.queue.shift()();
    },
    mvt_press__deps: ['$MVT'],
    mvt_press: function (queued, key, code, keyCode, shift, ctrl) {
        key = UTF8ToString(key);
        code = UTF8ToString(code);
        MVT.give(queued, function () {
            MVT.press(key, code, keyCode, shift, ctrl);
        });
    },
    // One character, with the key a keyboard gives it with.
    mvt_character__deps: ['$MVT'],
    mvt_character: function (queued, text, length) {
        var ch = MV.text(text, length);
        MVT.give(queued, function () {
            var upper = ch.toUpperCase();
            var keyCode = upper.length === 1 && upper >= 'A' && upper <= 'Z' ? upper.charCodeAt(0)
                : ch >= '0' && ch <= '9' ? ch.charCodeAt(0) : ch === ' ' ? 32 : 0;
            var down = MVT.key('keydown', ch, '', keyCode, ch !== ch.toLowerCase(), 0);
            if (down && MVT.editable(down))
                MVT.edit(down, ch, down.selectionStart, down.selectionEnd, 'insertText');
            MVT.key('keyup', ch, '', keyCode, ch !== ch.toLowerCase(), 0);
        });
    },
    // Text from an input method: no key, the composition, then its text.
    mvt_commit__deps: ['$MVT'],
    mvt_commit: function (queued, text, length) {
        var value = MV.text(text, length);
        MVT.give(queued, function () {
            var e = document.activeElement;
            if (!MVT.editable(e))
                return;
            e.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }));
            e.setRangeText(value, e.selectionStart, e.selectionEnd, 'end');
            e.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: value, isComposing: true,
                bubbles: true }));
            e.dispatchEvent(new CompositionEvent('compositionend', { data: value, bubbles: true }));
        });
    },
    mvt_set_clipboard__deps: ['$MVT'],
    mvt_set_clipboard: function (text, length) {
        MVT.clipboard = MV.text(text, length);
    },
    mvt_focus__deps: ['$MVT'],
    mvt_focus: function (queued, control) {
        MVT.give(queued, function () {
            var c = MV.controls[control];
            if (c)
                c.element.focus({ preventScroll: true });
        });
    },
    // The keyboard's focus into a window, as its activation gives it: its focused control
    // stays, else the window itself.
    mvt_focus_window__deps: ['$MVT'],
    mvt_focus_window: function (queued, window) {
        MVT.give(queued, function () {
            var w = MV.windows[window];
            if (!w || w.root.contains(document.activeElement))
                return;
            if (!w.root.hasAttribute('tabindex'))
                w.root.tabIndex = -1;
            w.root.focus({ preventScroll: true });
        });
    },
    // A press at a point of the page, to what is under it there.
    mvt_click__deps: ['$MVT'],
    mvt_click: function (queued, x, y, button, twice) {
        MVT.give(queued, function () {
            MVT.clickAt(x, y, button, twice);
        });
    },
    mvt_control_centre__deps: ['$MVT'],
    mvt_control_centre: function (control, xy) {
        var c = MV.controls[control];
        if (!c)
            return 0;
        // A button at its centre; a label or a box near its top-left corner, where its
        // text begins.
        var r = c.element.getBoundingClientRect();
        var button = c.kind === 0;
        HEAPF64[xy >> 3] = r.left + (button ? r.width / 2 : Math.min(2, r.width / 2));
        HEAPF64[(xy >> 3) + 1] = r.top + (button ? r.height / 2 : Math.min(2, r.height / 2));
        return r.width > 0 ? 1 : 0;
    },
    mvt_pointer_to__deps: ['$MVT'],
    mvt_pointer_to: function (queued, x, y) {
        MVT.give(queued, function () {
            var target = document.elementFromPoint(x, y);
            if (!target)
                return;
            var init = { clientX: x, clientY: y, bubbles: true, pointerType: 'mouse', isPrimary: true, pointerId: 1 };
            target.dispatchEvent(new PointerEvent('pointerover', init));
            target.dispatchEvent(new PointerEvent('pointerenter', init));
            target.dispatchEvent(new PointerEvent('pointermove', init));
            target.dispatchEvent(new MouseEvent('mousemove', init));
        });
    },
    mvt_close__deps: ['$MVT'],
    mvt_close: function (queued, window) {
        MVT.give(queued, function () {
            // The close box, else the task-bar button's Fermer.
            var w = MV.windows[window];
            var close = w && w.root.querySelector('.mv-close');
            if (close) {
                MVT.pointer(close, 0, 0, 0, 1);
            } else if (w && w.button && !w.button.hidden) {
                MVT.pointer(w.button, 0, 0, 2, 1);
                var item = document.querySelector('#mv-menu .mv-menu-item');
                if (item)
                    MVT.pointer(item, 0, 0, 0, 1);
            }
        });
    },
    // What the page shows of a control: 1 shown, 2 enabled, 3 focused.
    mvt_control_state__deps: ['$MVT'],
    mvt_control_state: function (control, what) {
        var c = MV.controls[control];
        if (!c)
            return 0;
        var e = c.element;
        if (what === 1)
            return !e.hidden && e.getClientRects().length > 0 ? 1 : 0;
        if (what === 2)
            return e.disabled ? 0 : 1;
        return document.activeElement === e ? 1 : 0;
    },
    // The text an element shows, as UTF-16 in a buffer the caller frees.
    mvt_shown_text__deps: ['$MVT', 'malloc'],
    mvt_shown_text: function (kind, id, lengthOut) {
        var value = '';
        if (kind === 2) {
            value = MVT.clipboard;
        } else if (kind === 0) {
            var c = MV.controls[id];
            if (c)
                value = c.kind === 1 ? c.element.value.replace(/\r?\n/g, '\r\n') : c.element.textContent;
        } else {
            // A dialog's title bar, else its task-bar button.
            var w = MV.windows[id];
            var title = w && (w.title || w.buttonText);
            value = title ? title.textContent : '';
        }
        var ptr = _malloc(2 * value.length + 2);
        for (var i = 0; i < value.length; ++i)
            HEAPU16[(ptr >> 1) + i] = value.charCodeAt(i);
        HEAP32[lengthOut >> 2] = value.length;
        return ptr;
    },
    // A rectangle on the page: 0 a window's client area, 1 its frame, 2 a control within
    // its window's client area.
    mvt_rect__deps: ['$MVT'],
    mvt_rect: function (kind, id, out) {
        var e, origin = null;
        if (kind === 2) {
            var c = MV.controls[id];
            e = c && c.element;
            origin = e && e.parentElement;
        } else {
            var w = MV.windows[id];
            e = w && (kind === 0 ? w.client : w.root);
        }
        if (!e)
            return 0;
        var r = e.getBoundingClientRect();
        var x = r.left, y = r.top;
        if (origin && e.getClientRects().length === 0) {
            // Not drawn (hidden): the place and size it is given.
            x = parseFloat(e.style.left);
            y = parseFloat(e.style.top);
            r = { width: parseFloat(e.style.width), height: parseFloat(e.style.height) };
        } else if (origin) {
            var o = origin.getBoundingClientRect();
            x -= o.left + origin.clientLeft;
            y -= o.top + origin.clientTop;
        }
        HEAP32[out >> 2] = Math.round(x);
        HEAP32[(out >> 2) + 1] = Math.round(y);
        HEAP32[(out >> 2) + 2] = Math.round(r.width);
        HEAP32[(out >> 2) + 3] = Math.round(r.height);
        return 1;
    },
    mvt_window_shown__deps: ['$MVT'],
    mvt_window_shown: function (window) {
        var w = MV.windows[window];
        return w && !w.root.hidden ? 1 : 0;
    },

    // The box on top, answered where the program waits for it: the program's side sees it
    // and gives its keys or presses OK; the wait then returns as the page's would.
    mv_box_wait__deps: ['$MVT'],
    mv_box_wait: function (timeout, device, code, time) {
        var box = MV.boxes[MV.boxes.length - 1];
        if (box && !box.closed) {
            var title = box.root.querySelector('.mv-title').textContent;
            var text = box.root.querySelector('.mv-box-text').textContent;
            var icon = box.root.querySelector('.mv-box-icon');
            var style = icon ? Number(icon.className.replace(/.*mv-box-icon-/, '')) : 0;
            var t = _malloc(2 * title.length + 2), m = _malloc(2 * text.length + 2);
            for (var i = 0; i < title.length; ++i)
                HEAPU16[(t >> 1) + i] = title.charCodeAt(i);
            for (var j = 0; j < text.length; ++j)
                HEAPU16[(m >> 1) + j] = text.charCodeAt(j);
            _mvt_box_up(t, title.length, m, text.length, style, box.seen ? 1 : 0);
            box.seen = true;
            _free(t);
            _free(m);
        }
        if (box && !box.closed)
            return 0;
        if (box) {
            box.root.remove();
            MVBoxes.modal();
            var back = box.focused;
            if (back && back.isConnected)
                back.focus({ preventScroll: true });
            HEAP32[device >> 2] = box.closed.device;
            HEAP32[code >> 2] = box.closed.code;
            HEAPF64[time >> 3] = box.closed.time;
            MV.boxDepth--;
            _mvt_box_gone();
        }
        return 1;
    },
    // The box on top accepted, as a desktop's test face accepts a box: with no press
    // that a bounce could follow.
    mvt_box_accept__deps: ['$MVT'],
    mvt_box_accept: function () {
        var box = MV.boxes[MV.boxes.length - 1];
        if (box)
            MVBoxes.closeBox(box, 0, 0, 0);
    },
});
