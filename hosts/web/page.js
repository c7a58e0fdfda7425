// The web page's side of rorerovi's web host (hosts/web/web_host.cpp): it
// queues the page's keys, pointer and file events for the wasm module, draws
// the pictures it is given, mirrors the screen's text, sounds the speaker,
// puts the settings file in place for a run and offers it back once saved.
"use strict";

const RoreroviPage = (() => {
  // Where the program looks for its settings file (web_run.cpp's directory).
  const kSettingsPath = "/dos/TLSET.CFG";
  const kMaxFileBytes = 1 << 20;  // a settings file is a few dozen bytes; anything larger is refused here
  const kMaxQueued = 256;

  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const screenText = document.getElementById("screen-text");
  const status = document.getElementById("status");
  const closing = document.getElementById("closing");
  const download = document.getElementById("download");
  const adapter = document.getElementById("adapter");
  const fileInput = document.getElementById("file");

  const queue = [];
  // The file for the next run: undefined keeps what the last run left,
  // null starts from the defaults, bytes put those bytes in place.
  let nextFile;
  let fileName = "";
  let fileHandle = null;  // the File System Access API's handle, to write back
  let startBytes = null;  // the file as the run found it
  let audio = null, oscillator = null, gain = null, toneHz = 0;
  let downloadUrl = null;

  function post(event) {
    // A move replaces the move before it, so moves never crowd out keys.
    const last = queue[queue.length - 1];
    if (event.kind === 3 && last && last.kind === 3) queue[queue.length - 1] = event;
    else if (queue.length < kMaxQueued) queue.push(event);
  }

  function restart() {
    post({ kind: 7 });
    canvas.focus();
  }

  // ---- keys ----
  function mods(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
           (e.getModifierState && e.getModifierState("CapsLock") ? 8 : 0);
  }
  // Keys reach the PC while its screen has the focus, or nothing on the page
  // has it (the page's own controls keep theirs).
  function forPC(e) {
    return !e.metaKey &&  // the system's and the browser's own shortcuts
           !browserKey(e) &&
           (e.target === canvas || e.target === document.body || e.target === document.documentElement);
  }
  // Keys the program has no use for that a page should leave to the browser:
  // full screen, the developer tools, zoom, and Shift+Tab, which takes the
  // focus back to the page's controls (no keyboard user is trapped).
  function browserKey(e) {
    if (e.code === "F11" || e.code === "F12") return true;
    if (e.code === "Tab" && e.shiftKey && !e.ctrlKey && !e.altKey) return true;
    const zoom = ["Equal", "Minus", "Digit0", "NumpadAdd", "NumpadSubtract", "Numpad0"];
    if (e.ctrlKey && !e.altKey && zoom.includes(e.code)) return true;
    return e.ctrlKey && e.shiftKey && (e.code === "KeyI" || e.code === "KeyJ");
  }
  document.addEventListener("keydown", (e) => {
    if (!forPC(e)) return;
    e.preventDefault();  // F1, F5, End, Tab and the rest are the PC's
    startAudio();
    post({ kind: 1, code: e.code, a: mods(e) });
  });
  document.addEventListener("keyup", (e) => {
    if (!forPC(e)) return;
    e.preventDefault();
    post({ kind: 2, a: mods(e) });
  });

  // ---- pointer, touch and wheel ----
  function pictureXY(e) {
    const box = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - box.left) * canvas.width / box.width),
            Math.floor((e.clientY - box.top) * canvas.height / box.height)];
  }
  canvas.addEventListener("pointermove", (e) => {
    const [x, y] = pictureXY(e);
    post({ kind: 3, a: x, b: y });
  });
  canvas.addEventListener("pointerdown", (e) => {
    canvas.focus();
    startAudio();
    // The release comes here even when it happens off the canvas, so no
    // button stays held down on the PC.
    try {
      canvas.setPointerCapture(e.pointerId);
    } catch (err) {
      // A pointer the browser does not know as active (a synthetic event):
      // its release comes to the canvas or nowhere, as without capture.
    }
    const [x, y] = pictureXY(e);
    // A touch is a tap with the left button.
    post({ kind: 4, a: e.pointerType === "touch" ? 0 : e.button, b: x, c: y });
    e.preventDefault();
  });
  canvas.addEventListener("pointerup", (e) => {
    const [x, y] = pictureXY(e);
    post({ kind: 5, a: e.pointerType === "touch" ? 0 : e.button, b: x, c: y });
    e.preventDefault();
  });
  // A pointer the browser took away (a touch turned into a scroll) lets go
  // of every button.
  canvas.addEventListener("pointercancel", () => {
    for (const button of [0, 1, 2]) post({ kind: 5, a: button, b: -1, c: -1 });
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    if (e.deltaY !== 0) post({ kind: 6, a: e.deltaY < 0 ? -1 : 1 });
  }, { passive: false });

  // ---- the settings file ----
  function openBytes(bytes, name, handle) {
    if (bytes.length > kMaxFileBytes) {
      status.textContent = name + " is too large to be a settings file; nothing was opened.";
      return;
    }
    nextFile = bytes;
    fileName = name;
    fileHandle = handle || null;
    status.textContent = "Opened " + name + ".";
    restart();
  }
  async function openFile(file, handle) {
    if (!file) return;
    if (file.size > kMaxFileBytes) {
      status.textContent = file.name + " is too large to be a settings file; nothing was opened.";
      return;
    }
    openBytes(new Uint8Array(await file.arrayBuffer()), file.name, handle);
  }
  fileInput.addEventListener("change", () => {
    openFile(fileInput.files[0], null);
    fileInput.value = "";
  });
  // Where the browser lets the page write back, "Open" keeps the file's handle.
  const openButton = document.getElementById("open");
  if (window.showOpenFilePicker) {
    openButton.hidden = false;
    openButton.addEventListener("click", async () => {
      try {
        const [handle] = await window.showOpenFilePicker({ multiple: false });
        openFile(await handle.getFile(), handle);
      } catch (e) {
        if (e.name !== "AbortError") status.textContent = "The file could not be opened: " + e.message;
      }
    });
  }
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    const item = e.dataTransfer.files && e.dataTransfer.files[0];
    if (item) openFile(item, null);
  });
  document.getElementById("new").addEventListener("click", () => {
    nextFile = null;
    fileName = "";
    fileHandle = null;
    restart();
  });
  document.getElementById("restart").addEventListener("click", restart);
  adapter.addEventListener("change", restart);

  function readSettings() {
    try {
      return Module.FS.readFile(kSettingsPath);
    } catch (e) {
      return null;
    }
  }
  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  async function offer(bytes) {
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    download.href = downloadUrl;
    download.hidden = false;
    let written = false;
    if (fileHandle && fileHandle.createWritable) {
      try {
        const out = await fileHandle.createWritable();
        await out.write(bytes);
        await out.close();
        written = true;
        status.textContent = "Saved into " + fileName + ".";
      } catch (e) {
        status.textContent = fileName + " could not be written back (" + e.message + "); download it instead.";
      }
    }
    if (!written) download.click();
  }

  // ---- the speaker ----
  function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    gain = audio.createGain();
    gain.gain.value = 0;
    gain.connect(audio.destination);
    oscillator = audio.createOscillator();
    oscillator.type = "square";
    oscillator.connect(gain);
    oscillator.start();
    if (toneHz) tone(toneHz);
  }
  function tone(hz) {
    toneHz = hz;
    if (!audio) return;
    const at = audio.currentTime;
    if (hz > 0) oscillator.frequency.setValueAtTime(hz, at);
    gain.gain.setValueAtTime(hz > 0 ? 0.08 : 0, at);
  }

  // Most browsers load no WebAssembly module into a file:// page (and hide
  // why from the page); until the first picture the page says what to do.
  if (location.protocol === "file:") {
    status.textContent = "Starting… If the screen stays empty, this browser does not run the program from a " +
        "file:// page: serve this folder with any web server (for example python3 -m http.server) and open it there.";
  }

  let frames = 0;
  return {
    takeEvent() {
      return queue.shift();
    },
    // Events not yet taken by the PC (for the benchmark).
    queued() {
      return queue.length;
    },
    draw(pixels, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
      if (frames++ === 0) {
        window.roreroviFirstFrameMs = performance.now();
        status.textContent = "Ready. Click the screen and type; Shift+Tab takes the keys back to the page.";
        canvas.focus();
      }
      canvas.dataset.frames = String(frames);
    },
    showText(text) {
      screenText.textContent = text;
    },
    tone,
    setAdapters(names, chosen) {
      for (const name of names) {
        const option = document.createElement("option");
        option.value = option.textContent = name;
        option.selected = name === chosen;
        adapter.appendChild(option);
      }
    },
    beginRun() {
      if (nextFile === null) {
        try { Module.FS.unlink(kSettingsPath); } catch (e) { /* none there */ }
      } else if (nextFile !== undefined) {
        Module.FS.writeFile(kSettingsPath, nextFile);
      }
      nextFile = undefined;
      startBytes = readSettings();
      closing.textContent = "";
      closing.classList.remove("error");
      document.body.dataset.run = String((+document.body.dataset.run || 0) + 1);
      return adapter.value || "vga";
    },
    runEnded(closingText, report, exitCode) {
      closing.textContent = closingText + (report ? (closingText ? "\n" : "") + report : "");
      closing.classList.toggle("error", exitCode !== 0);
      document.body.dataset.ended = document.body.dataset.run;
      const now = readSettings();
      if (now && !sameBytes(now, startBytes)) offer(now);
      status.textContent = "The program has ended. Start again, or open another file.";
    },
    failed(message) {
      status.textContent = "rorerovi cannot start: " + message;
    },
  };
})();

// A module that cannot be fetched or started says so on the page.
window.addEventListener("unhandledrejection", (e) => {
  if (!window.roreroviFirstFrameMs) RoreroviPage.failed(String(e.reason));
});

var Module = {
  canvas: document.getElementById("screen"),
  onAbort: (what) => RoreroviPage.failed(String(what)),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
