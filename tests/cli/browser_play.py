#!/usr/bin/env python3
"""Plays a video in headless Chromium and prints what the page saw, as JSON.

browser_play.py FOLDER VIDEO SEEK_SECONDS: serves FOLDER on a local port, loads a page that
plays the video to its end, drawing the first frame shown from SEEK_SECONDS on into a canvas,
and posts the duration, the size, the canvas pixels and that frame's time back. Exits 1 when nothing came back in time.
"""
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

PAGE = """<!doctype html><html><body><video id="v" muted playsinline></video><script>
const v = document.getElementById('v');
const report = (fields) => fetch('/result', {method: 'POST', body: JSON.stringify(fields)});
let pixels = null, drawnAt = -1;
v.onerror = () => report({error: v.error ? v.error.code : -1});
// Draws the first frame on show from SEEK_SECONDS on, and says which time it stands for.
const watch = (now, frame) => {
  if (frame.mediaTime + 1e-6 >= %(seek)s) {
    const c = document.createElement('canvas');
    c.width = v.videoWidth; c.height = v.videoHeight;
    const g = c.getContext('2d');
    g.drawImage(v, 0, 0);
    const rgba = g.getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; ++i) text += String.fromCharCode(rgba[i]);
    pixels = btoa(text);
    drawnAt = frame.mediaTime;
    return;
  }
  v.requestVideoFrameCallback(watch);
};
v.requestVideoFrameCallback(watch);
v.onloadeddata = () => v.play().catch(e => report({error: String(e)}));
v.onended = () => report({ended: true, duration: v.duration, width: v.videoWidth,
                          height: v.videoHeight, rgba: pixels, drawnAt: drawnAt});
v.src = %(video)r;
</script></body></html>"""


def main():
    folder, video, seek = sys.argv[1], sys.argv[2], sys.argv[3]
    result = {}
    done = threading.Event()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def log_message(self, *args):
            pass

        def do_GET(self):
            if self.path.startswith('/page.html'):
                body = (PAGE % {'seek': float(seek), 'video': video}).encode()
                self.send_response(200)
                self.send_header('Content-Type', 'text/html')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            super().do_GET()

        def do_POST(self):
            length = int(self.headers.get('Content-Length', 0))
            result['body'] = self.rfile.read(length).decode()
            self.send_response(204)
            self.end_headers()
            done.set()

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix='pictoreel-chromium-')
    command = ['chromium', '--headless', '--disable-gpu', '--no-first-run',
               '--disable-background-networking', '--disable-component-update',
               '--disable-sync', '--user-data-dir=' + profile,
               '--autoplay-policy=no-user-gesture-required']
    if os.geteuid() == 0:
        command.append('--no-sandbox')
    command.append('http://127.0.0.1:%d/page.html' % server.server_address[1])
    browser = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        done.wait(20)
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if 'body' not in result:
        print('{"error": "no answer from the browser"}')
        return 1
    print(result['body'])
    return 0


if __name__ == '__main__':
    sys.exit(main())
