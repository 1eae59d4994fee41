import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen, message, open, openUrl, save } from './index';
import { mockBridge, type MockBridge } from './testing';
import { setTransport } from './transport';

let bridge: MockBridge | undefined;
afterEach(() => {
  bridge?.restore();
  bridge = undefined;
  delete window.webkit;
  delete window.__tvqDialogStub;
});

describe('invoke', () => {
  it('resolves to the result and rejects with the plain error text', async () => {
    bridge = mockBridge({
      ping: () => 'pong',
      fail: () => {
        throw 'Read failed: gone';
      },
    });
    await expect(invoke('ping')).resolves.toBe('pong');
    await expect(invoke('fail', { a: 1 })).rejects.toBe('Read failed: gone');
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['ping', 'fail', 'nope']);
    expect(bridge.calls[1].args).toEqual({ a: 1 });
  });

  it("posts {cmd, args} to the program's handler and unwraps its answer", async () => {
    const postMessage = vi.fn(async (m: unknown) => {
      const { cmd } = m as { cmd: string };
      return cmd === 'ping' ? { ok: true, value: 'pong' } : { ok: false, error: 'Command x not found' };
    });
    window.webkit = { messageHandlers: { tvq: { postMessage } } };
    window.__tvqToken = 't0k';
    await expect(invoke('ping', { any: [1] })).resolves.toBe('pong');
    await expect(invoke('x')).rejects.toBe('Command x not found');
    expect(postMessage).toHaveBeenCalledWith({ cmd: 'ping', args: { any: [1] }, token: 't0k' });
    delete window.__tvqToken;
  });

  it("rejects with a text when the program's answer is malformed or the channel is missing", async () => {
    setTransport(null);
    await expect(invoke('ping')).rejects.toMatch(/not available/);
    window.webkit = { messageHandlers: { tvq: { postMessage: async () => 42 } } };
    await expect(invoke('ping')).rejects.toMatch(/Malformed/);
    window.webkit = {
      messageHandlers: {
        tvq: {
          postMessage: async () => {
            throw new Error('boom');
          },
        },
      },
    };
    await expect(invoke('ping')).rejects.toBe('boom');
  });
});

describe('events', () => {
  it('delivers JSON payloads from the program to the listeners of that event only', async () => {
    const seen: unknown[] = [];
    const unlisten = await listen<string[]>('open-files', (e) => seen.push([e.event, e.payload]));
    await listen('menu-action', () => seen.push('wrong'));
    window.__tvqReceive!('open-files', '["/a b.jpg"]');
    window.__tvqReceive!('open-files', '{not json'); // dropped, no throw
    unlisten();
    window.__tvqReceive!('open-files', '["/c.jpg"]');
    expect(seen).toEqual([['open-files', ['/a b.jpg']]]);
  });

  it('a throwing listener does not keep the others from the event', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    const u1 = await listen('menu-action', () => {
      throw new Error('bad');
    });
    const u2 = await listen<string>('menu-action', (e) => seen.push(e.payload));
    window.__tvqReceive!('menu-action', '"about"');
    expect(seen).toEqual(['about']);
    expect(error).toHaveBeenCalled();
    u1();
    u2();
  });
});

describe('page services', () => {
  it('send the service commands with their options', async () => {
    bridge = mockBridge({
      'plugin:dialog|open': (a) => ((a.options as { multiple?: boolean }).multiple ? ['/x.jpg'] : null),
      'plugin:dialog|save': () => '/out.tiff',
      'plugin:dialog|message': () => null,
      'plugin:opener|open_url': () => null,
      'plugin:window|is_fullscreen': () => false,
      'plugin:window|set_fullscreen': () => null,
    });
    const filters = [{ name: 'Images', extensions: ['jpg'] }];
    await expect(open({ multiple: true, filters })).resolves.toEqual(['/x.jpg']);
    await expect(open({ directory: true })).resolves.toBeNull();
    await expect(save({ defaultPath: '/a/b.tiff' })).resolves.toBe('/out.tiff');
    await message('Done', { title: 'Export', kind: 'info' });
    await message('Plain', 'Title');
    await openUrl('https://tolvance.app');
    const { getCurrentWindow } = await import('./window');
    const w = getCurrentWindow();
    await expect(w.isFullscreen()).resolves.toBe(false);
    await w.setFullscreen(true);
    expect(bridge.calls).toEqual([
      { cmd: 'plugin:dialog|open', args: { options: { multiple: true, filters } } },
      { cmd: 'plugin:dialog|open', args: { options: { directory: true } } },
      { cmd: 'plugin:dialog|save', args: { options: { defaultPath: '/a/b.tiff' } } },
      { cmd: 'plugin:dialog|message', args: { message: 'Done', title: 'Export', kind: 'info' } },
      { cmd: 'plugin:dialog|message', args: { message: 'Plain', title: 'Title' } },
      { cmd: 'plugin:opener|open_url', args: { url: 'https://tolvance.app' } },
      { cmd: 'plugin:window|is_fullscreen', args: { label: 'main' } },
      { cmd: 'plugin:window|set_fullscreen', args: { label: 'main', value: true } },
    ]);
  });

  it('the dialog stub answers in the page without calling the program', async () => {
    bridge = mockBridge();
    window.__tvqDialogStub = { open: () => ['/stub.jpg'], save: () => null };
    await expect(open({ multiple: true })).resolves.toEqual(['/stub.jpg']);
    await expect(save()).resolves.toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it('file drops arrive as over, drop and leave with their paths', async () => {
    bridge = mockBridge();
    const { getCurrentWindow, DRAG_DROP_EVENT } = await import('./window');
    const seen: unknown[] = [];
    const unlisten = await getCurrentWindow().onDragDropEvent((e) => seen.push(e.payload));
    bridge.emit(DRAG_DROP_EVENT, { type: 'over', paths: ['/a.jpg'], position: { x: 1, y: 2 } });
    bridge.emit(DRAG_DROP_EVENT, { type: 'drop', paths: ['/a.jpg'], position: { x: 1, y: 2 } });
    bridge.emit(DRAG_DROP_EVENT, { type: 'leave' });
    unlisten();
    bridge.emit(DRAG_DROP_EVENT, { type: 'leave' });
    expect(seen.map((p) => (p as { type: string }).type)).toEqual(['over', 'drop', 'leave']);
  });
});
