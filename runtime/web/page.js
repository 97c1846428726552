// The page's side of the web back end: the windows and controls as elements of the page,
// the screen, the one timer, and the user's input going up to the program (the task-bar
// strip is taskbar.js, the boxes boxes.js).
// Every text of the program is set as textContent: never parsed as markup.

mergeInto(LibraryManager.library, {
    $MV__deps: ['$MVTaskbar', '$MVBoxes'],
    $MV: {
        windows: {},
        controls: {},
        pictures: [],
        top: 10,
        boxes: [],
        boxDepth: 0,
        waker: null,
        timer: 0,
        border: 3,
        caption: 19,
        ended: false,
        lastTap: null,
        screen: null,

        text: function (ptr, length) {
            var start = ptr >> 1, parts = [];
            for (var i = 0; i < length; i += 8192)
                parts.push(String.fromCharCode.apply(null, HEAPU16.subarray(start + i, start + Math.min(length, i + 8192))));
            return parts.join('');
        },
        element: function (tag, cls, parent) {
            var e = document.createElement(tag);
            if (cls)
                e.className = cls;
            if (parent)
                parent.appendChild(e);
            return e;
        },
        // Input reaches the program only while no box of the layer is up, nor after the end.
        live: function () {
            return !MV.ended && MV.boxDepth === 0;
        },
        // Read again at each change of the screen, not at each move.
        pixelRatio: 1,
        ratio: function () {
            return MV.pixelRatio;
        },
        // On the device-pixel grid, so that a picture is never drawn between pixels.
        snap: function (v) {
            var r = MV.ratio();
            return Math.round(v * r) / r;
        },
        raise: function (w) {
            w.root.style.zIndex = String(++MV.top);
        },
        place: function (w) {
            // Only what changed is written: a sprite's move is one style write.
            var s = w.root.style;
            if (w.kind === 2) {
                var x = MV.snap(w.x), y = MV.snap(w.y);
                if (x !== w.atX || y !== w.atY) {
                    w.atX = x;
                    w.atY = y;
                    s.transform = 'translate(' + x + 'px,' + y + 'px)';
                }
            } else {
                s.left = w.x + 'px';
                s.top = w.y + 'px';
            }
            if (w.width === w.atWidth && w.height === w.atHeight)
                return;
            w.atWidth = w.width;
            w.atHeight = w.height;
            var frameW = w.kind === 0 ? 2 * MV.border : 0, frameH = w.kind === 0 ? 2 * MV.border + MV.caption : 0;
            s.width = (w.width + frameW) + 'px';
            s.height = (w.height + frameH) + 'px';
            if (w.client !== w.root) {
                w.client.style.width = w.width + 'px';
                w.client.style.height = w.height + 'px';
            }
            if (w.bar)
                w.bar.style.width = w.width + 'px';
        },
        // The window shown or hidden, and its task-bar button with it; the window when that
        // changed anything, else null.
        show: function (id, shown) {
            var w = MV.windows[id];
            if (!w || w.shown === !!shown)
                return null;
            w.shown = !!shown;
            // Shown on top of the others, as a desktop maps a window.
            if (shown)
                MV.raise(w);
            w.root.hidden = !shown;
            MVTaskbar.showButton(w);
            return w;
        },
        // A task-bar button for a window that has one while it shows.
        // The task-bar button's menu: "Fermer" closes the window, as a desktop's would.
        iconUrl: function (w) {
            var p = MV.pictures[w.icon];
            return p ? p.url : '';
        },
        // The picture is the client area's background: a sprite is one element.
        drawPicture: function (w) {
            var p = MV.pictures[w.picture];
            if (!p)
                return;
            var s = w.client.style;
            s.backgroundImage = 'url("' + p.url + '")';
            s.backgroundPosition = -p.x + 'px ' + -p.y + 'px';
        },
        windowOf: function (node) {
            var root = node && node.closest ? node.closest('.mv-window') : null;
            return root ? MV.windows[root.dataset.id] : null;
        },
        focusedControl: function () {
            var e = document.activeElement;
            return e && e.dataset && e.dataset.control ? Number(e.dataset.control) : 0;
        },
        pointer: function (w, e, entering) {
            if (!MV.live())
                return;
            _mv_mouse_moved(w.id, e.clientX - w.x - (w.kind === 0 ? MV.border : 0),
                e.clientY - w.y - (w.kind === 0 ? MV.border + MV.caption : 0), entering ? 1 : 0);
        },
        listenWindow: function (w) {
            var root = w.root;
            root.addEventListener('pointerenter', function () {
                w.entering = true;
            });
            root.addEventListener('pointermove', function (e) {
                var entering = w.entering;
                w.entering = false;
                MV.pointer(w, e, entering);
            });
            // A finger touches: the pointer is there, as a mouse that comes over it.
            root.addEventListener('pointerdown', function (e) {
                if (e.pointerType !== 'mouse')
                    MV.pointer(w, e, true);
                if (!MV.live())
                    return;
                if (_mv_button(w.id, 1, e.button + 1, e.timeStamp)) {
                    w.droppedPress = true;
                    e.preventDefault();
                    return;
                }
                w.droppedPress = false;
                if (w.kind !== 2) {
                    MV.raise(w);
                    _mv_activated(w.id);
                }
            });
            root.addEventListener('pointerup', function (e) {
                if (MV.live() && _mv_button(w.id, 0, e.button + 1, e.timeStamp))
                    e.preventDefault();
            });
            root.addEventListener('focusin', function () {
                if (MV.live() && w.kind !== 2)
                    _mv_activated(w.id);
            });
        },
        keydown: function (e) {
            if (MV.boxDepth > 0) {
                MVBoxes.boxKey(e);
                return;
            }
            if (MV.ended)
                return;
            if (e.key === 'Escape')
                MVTaskbar.menu(null);
            if (e.isComposing || e.keyCode === 229)
                return; // an input method's key: the text comes with its input event
            var w = MV.windowOf(document.activeElement);
            // A key that opened a box returns before the program has answered it.
            if (_mv_key(w ? w.id : 0, MV.focusedControl(), e.keyCode, e.shiftKey ? 1 : 0, 1, e.timeStamp)
                || MV.boxDepth > 0) {
                e.preventDefault();
                e.stopPropagation();
            }
        },
        keyup: function (e) {
            if (MV.boxDepth > 0 || MV.ended) {
                e.preventDefault();
                e.stopPropagation();
                return;
            }
            var w = MV.windowOf(document.activeElement);
            if (_mv_key(w ? w.id : 0, MV.focusedControl(), e.keyCode, e.shiftKey ? 1 : 0, 0, e.timeStamp)) {
                e.preventDefault();
                e.stopPropagation();
            }
        },
        // Keys while a box is up belong to it: Enter, Space (on its button) and Escape
        // close it; Tab stays on its button; nothing reaches the windows beneath.
        screenChanged: function () {
            MV.screen = null;
            MV.pixelRatio = window.devicePixelRatio || 1;
            var old = document.getElementById('mv-menu');
            if (old)
                old.remove();
            var ratio = MV.ratio();
            document.documentElement.classList.toggle('mv-whole-ratio', ratio > 1 && Math.round(ratio) === ratio);
            for (var id in MV.windows)
                if (MV.windows[id].kind === 2)
                    MV.place(MV.windows[id]);
        },
        // The viewport, read once a task: the rules read the screen several times a move,
        // and each read flushes the page's styles. It cannot change within a task.
        screenSize: function () {
            if (!MV.screen) {
                var root = document.documentElement;
                MV.screen = { width: root.clientWidth || window.innerWidth,
                    height: root.clientHeight || window.innerHeight };
                queueMicrotask(function () {
                    MV.screen = null;
                });
            }
            return MV.screen;
        },
        doubleTap: function (c, e) {
            var now = e.timeStamp, last = MV.lastTap;
            MV.lastTap = { control: c.id, time: now, x: e.clientX, y: e.clientY };
            if (last && last.control === c.id && now - last.time < 500 && Math.abs(e.clientX - last.x) < 30
                && Math.abs(e.clientY - last.y) < 30) {
                MV.lastTap = null;
                return true;
            }
            return false;
        },
    },

    mv_page_start__deps: ['$MV'],
    mv_page_start: function (border, caption) {
        MV.border = border;
        MV.caption = caption;
        document.addEventListener('keydown', MV.keydown, true);
        document.addEventListener('keyup', MV.keyup, true);
        window.addEventListener('resize', MV.screenChanged);
        var watch = function () {
            var query = matchMedia('(resolution: ' + MV.ratio() + 'dppx)');
            query.addEventListener('change', function () {
                MV.screenChanged();
                watch();
            }, { once: true });
        };
        MV.screenChanged();
        watch();
        document.addEventListener('pointerdown', function (e) {
            if (!e.target.closest || !e.target.closest('#mv-menu'))
                MVTaskbar.menu(null);
        }, true);
        // The browser's menu, which a long press brings too, has no place on the screen: only
        // the text boxes keep theirs, as a desktop's editing menu (the task bar has its own).
        document.addEventListener('contextmenu', function (e) {
            var t = e.target;
            if (!(t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')))
                e.preventDefault();
        });
        document.getElementById('mv-modal').addEventListener('pointerdown', function (e) {
            e.preventDefault();
        });
    },

    mv_screen_width__deps: ['$MV'],
    mv_screen_width: function () {
        return MV.screenSize().width;
    },
    mv_screen_height__deps: ['$MV'],
    mv_screen_height: function () {
        return MV.screenSize().height;
    },
    mv_decimal_separator: function () {
        var parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
        for (var i = 0; i < parts.length; ++i)
            if (parts[i].type === 'decimal')
                return parts[i].value.charCodeAt(0);
        return 46;
    },

    mv_picture__deps: ['$MV'],
    mv_picture: function (index, data, size, type, x, y, width, height) {
        var blob = new Blob([HEAPU8.slice(data, data + size)], { type: UTF8ToString(type) });
        MV.pictures[index] = { url: URL.createObjectURL(blob), x: x, y: y, width: width, height: height };
    },

    mv_window_create__deps: ['$MV'],
    mv_window_create: function (id, kind, caption, length, controlBox, icon, picture) {
        var w = { id: id, kind: kind, caption: MV.text(caption, length), x: 40, y: 40, width: 1, height: 1,
            shown: false, icon: icon, picture: picture };
        var screen = document.getElementById('mv-screen');
        w.root = MV.element('div', 'mv-window ' + ['mv-dialog', 'mv-frameless', 'mv-sprite'][kind], screen);
        w.root.dataset.id = String(id);
        w.root.hidden = true;
        if (kind === 0) {
            w.root.setAttribute('role', 'dialog');
            w.bar = MV.element('div', 'mv-titlebar', w.root);
            if (w.icon >= 0) {
                var img = MV.element('img', 'mv-icon', w.bar);
                img.alt = '';
                img.src = MV.iconUrl(w);
            }
            w.title = MV.element('span', 'mv-title', w.bar);
            w.title.textContent = w.caption;
            if (controlBox) {
                var close = MV.element('button', 'mv-close', w.bar);
                close.type = 'button';
                close.tabIndex = -1;
                close.setAttribute('aria-label', 'Fermer');
                close.addEventListener('click', function () {
                    if (MV.live())
                        _mv_close_requested(id);
                });
            }
        }
        w.client = kind === 2 ? w.root : MV.element('div', 'mv-client', w.root);
        if (picture >= 0) {
            w.client.classList.add('mv-picture');
            MV.drawPicture(w);
        }
        if (kind !== 2)
            MVTaskbar.makeButton(w);
        MV.listenWindow(w);
        MV.windows[id] = w;
        MV.place(w);
    },

    mv_window_caption__deps: ['$MV'],
    mv_window_caption: function (id, caption, length) {
        var w = MV.windows[id];
        if (!w)
            return;
        w.caption = MV.text(caption, length);
        if (w.title)
            w.title.textContent = w.caption;
        if (w.buttonText)
            w.buttonText.textContent = w.caption;
    },

    mv_window_geometry__deps: ['$MV'],
    mv_window_geometry: function (id, x, y, width, height, placed) {
        var w = MV.windows[id];
        if (!w)
            return;
        if (placed) {
            w.x = x;
            w.y = y;
        }
        w.width = width;
        w.height = height;
        MV.place(w);
    },

    mv_window_show__deps: ['$MV'],
    mv_window_show: function (id, shown) {
        MV.show(id, shown);
    },

    mv_window_destroy__deps: ['$MV'],
    mv_window_destroy: function (id) {
        var w = MV.windows[id];
        if (!w)
            return;
        w.root.remove();
        if (w.button)
            w.button.remove();
        var menu = document.getElementById('mv-menu');
        if (menu)
            menu.remove();
        delete MV.windows[id];
    },

    mv_control_create__deps: ['$MV'],
    mv_control_create: function (window, id, kind, x, y, width, height, flags, font, points) {
        var w = MV.windows[window];
        if (!w)
            return;
        var c = { id: id, kind: kind, multiLine: !!(flags & 2) };
        var e;
        if (kind === 0) {
            e = MV.element('button', 'mv-button' + (flags & 1 ? ' mv-default' : ''), w.client);
            e.type = 'button';
            e.addEventListener('click', function () {
                if (w.droppedPress) {
                    w.droppedPress = false;
                    return;
                }
                if (MV.live())
                    _mv_clicked(id);
            });
        } else if (kind === 1) {
            e = MV.element(c.multiLine ? 'textarea' : 'input', 'mv-textbox' + (flags & 4 ? ' mv-vscroll' : ''),
                w.client);
            if (!c.multiLine)
                e.type = 'text';
            e.spellcheck = false;
            e.autocomplete = 'off';
            e.readOnly = !!(flags & 8);
            var edited = function () {
                if (!MV.live())
                    return;
                var value = e.value, n = value.length, ptr = _malloc(2 * n + 2);
                for (var i = 0; i < n; ++i)
                    HEAPU16[(ptr >> 1) + i] = value.charCodeAt(i);
                _mv_edited(id, ptr, n);
                _free(ptr);
            };
            // An input method's text counts once it is committed.
            e.addEventListener('input', function (ev) {
                if (!ev.isComposing)
                    edited();
            });
            e.addEventListener('compositionend', edited);
        } else {
            e = MV.element('div', 'mv-label', w.client);
            e.addEventListener('dblclick', function () {
                // After a touch the browser's double tap, which counts from the first tap's
                // release: the page counts the touches itself.
                if (!c.touched && MV.live())
                    _mv_double_clicked(id);
            });
            // Counted from press to press, as a desktop counts a double-click: a touch held
            // and then a tap is none.
            e.addEventListener('pointerdown', function (ev) {
                c.touched = ev.pointerType !== 'mouse';
                if (c.touched && MV.doubleTap(c, ev) && MV.live())
                    _mv_double_clicked(id);
            });
        }
        e.dataset.control = String(id);
        var s = e.style;
        s.left = x + 'px';
        s.top = y + 'px';
        s.width = width + 'px';
        s.height = height + 'px';
        if (font)
            s.fontFamily = '"' + UTF8ToString(font) + '", ' + 'var(--mv-fallback)';
        if (points > 0)
            s.fontSize = points + 'pt';
        e.disabled = kind !== 2 && !(flags & 16);
        e.hidden = !(flags & 32);
        c.element = e;
        MV.controls[id] = c;
    },

    mv_control_text__deps: ['$MV'],
    mv_control_text: function (id, text, length) {
        var c = MV.controls[id];
        if (!c)
            return;
        var value = MV.text(text, length);
        if (c.kind === 1) {
            if (c.element.value !== value)
                c.element.value = value;
        } else {
            // Buttons come with their ampersands doubled, for platforms where one marks
            // a shortcut: here none does.
            c.element.textContent = c.kind === 0 ? value.replace(/&&/g, '&') : value;
        }
    },

    mv_control_enabled__deps: ['$MV'],
    mv_control_enabled: function (id, enabled) {
        var c = MV.controls[id];
        if (c && c.kind !== 2)
            c.element.disabled = !enabled;
    },

    mv_control_visible__deps: ['$MV'],
    mv_control_visible: function (id, visible) {
        var c = MV.controls[id];
        if (c)
            c.element.hidden = !visible;
    },

    mv_control_focus__deps: ['$MV'],
    mv_control_focus: function (id) {
        var c = MV.controls[id];
        if (c)
            c.element.focus({ preventScroll: true });
    },

    mv_control_destroy__deps: ['$MV'],
    mv_control_destroy: function (id) {
        var c = MV.controls[id];
        if (!c)
            return;
        c.element.remove();
        delete MV.controls[id];
    },

    mv_timer_arm__deps: ['$MV'],
    mv_timer_arm: function (delay) {
        if (MV.timer)
            clearTimeout(MV.timer);
        MV.timer = 0;
        if (delay < 0)
            return;
        MV.timer = setTimeout(function () {
            MV.timer = 0;
            // While a box is up, its own wait fires the ticks.
            if (!MV.ended && MV.boxDepth === 0)
                _mv_timer_fired();
        }, delay);
    },




});
