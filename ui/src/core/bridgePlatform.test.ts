import { afterEach, describe, expect, it, vi } from 'vitest';
import { mockBridge, type MockBridge } from '../bridge/testing';
import { setTransport } from '../bridge/transport';
import { bridgePlatform, DRAG_DROP_EVENT } from './bridgePlatform';
import { setPlatform } from './platform';
import * as core from './commands';

let bridge: MockBridge | undefined;
afterEach(() => {
  bridge?.restore();
  bridge = undefined;
  delete window.webkit;
  delete window.__tvqDialogStub;
});

describe('commands', () => {
  it('resolve to the result and reject with the plain error text', async () => {
    bridge = mockBridge({
      ping: () => 'pong',
      fail: () => {
        throw 'Read failed: gone';
      },
    });
    await expect(bridgePlatform.invoke('ping')).resolves.toBe('pong');
    await expect(bridgePlatform.invoke('fail', { a: 1 })).rejects.toBe('Read failed: gone');
    await expect(bridgePlatform.invoke('nope')).rejects.toBe('Command nope not found');
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['ping', 'fail', 'nope']);
    expect(bridge.calls[1].args).toEqual({ a: 1 });
  });

  it('go out with their argument keys', async () => {
    bridge = mockBridge({
      check_quality: (args) => ({ seen: args }),
      load_image: () => {
        throw 'Unsupported format';
      },
    });
    setPlatform(bridgePlatform);
    const config = {
      widthMm: 1,
      heightMm: 1,
      frameDepthMm: 1,
      overlapMm: 1,
      backMarginMm: 1,
      wrapMethod: { type: 'mirror' as const },
      outputDpi: 300,
    };
    expect(await core.checkQuality(600, 400, config)).toEqual({ seen: { imageWidth: 600, imageHeight: 400, config } });
    await expect(core.loadImage('/x.jpg')).rejects.toBe('Unsupported format');
  });

  it("are posted as {cmd, args} to the program's handler, which answers them", async () => {
    const postMessage = vi.fn(async (m: unknown) => {
      const { cmd } = m as { cmd: string };
      return cmd === 'ping' ? { ok: true, value: 'pong' } : { ok: false, error: 'Command x not found' };
    });
    window.webkit = { messageHandlers: { tvq: { postMessage } } };
    window.__tvqToken = 't0k';
    await expect(bridgePlatform.invoke('ping', { any: [1] })).resolves.toBe('pong');
    await expect(bridgePlatform.invoke('x')).rejects.toBe('Command x not found');
    expect(postMessage).toHaveBeenCalledWith({ cmd: 'ping', args: { any: [1] }, token: 't0k' });
    delete window.__tvqToken;
  });

  it("reject with a text when the program's answer is malformed or the channel is missing", async () => {
    setTransport(null);
    await expect(bridgePlatform.invoke('ping')).rejects.toMatch(/not available/);
    window.webkit = { messageHandlers: { tvq: { postMessage: async () => 42 } } };
    await expect(bridgePlatform.invoke('ping')).rejects.toMatch(/Malformed/);
    window.webkit = {
      messageHandlers: {
        tvq: {
          postMessage: async () => {
            throw new Error('boom');
          },
        },
      },
    };
    await expect(bridgePlatform.invoke('ping')).rejects.toBe('boom');
  });
});

describe('events', () => {
  it('deliver JSON payloads from the program to the listeners of that event only', async () => {
    const seen: unknown[] = [];
    const unlisten = await bridgePlatform.listen('open-files', (e) => seen.push(e.payload));
    await bridgePlatform.listen('menu-action', () => seen.push('wrong'));
    window.__tvqReceive!('open-files', '["/a b.jpg"]');
    window.__tvqReceive!('open-files', '{not json'); // dropped, no throw
    unlisten();
    window.__tvqReceive!('open-files', '["/c.jpg"]');
    expect(seen).toEqual([['/a b.jpg']]);
  });

  it('a throwing listener does not keep the others from the event', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: string[] = [];
    const u1 = await bridgePlatform.listen('menu-action', () => {
      throw new Error('bad');
    });
    const u2 = await bridgePlatform.listen('menu-action', (e) => seen.push(e.payload));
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
      'plugin:window|set_theme': () => 'dark',
    });
    const filters = [{ name: 'Images', extensions: ['jpg'] }];
    await expect(bridgePlatform.openDialog({ multiple: true, filters })).resolves.toEqual(['/x.jpg']);
    await expect(bridgePlatform.openDialog({ directory: true })).resolves.toBeNull();
    await expect(bridgePlatform.saveDialog({ defaultPath: '/a/b.tiff' })).resolves.toBe('/out.tiff');
    await bridgePlatform.message('Done', { title: 'Export', kind: 'info' });
    await bridgePlatform.message('Plain');
    await bridgePlatform.openUrl('https://tolvance.app');
    const w = await bridgePlatform.loadWindow();
    await expect(w.isFullscreen()).resolves.toBe(false);
    await w.setFullscreen(true);
    await expect(w.setTheme(null)).resolves.toBe('dark');
    expect(bridge.calls).toEqual([
      { cmd: 'plugin:dialog|open', args: { options: { multiple: true, filters } } },
      { cmd: 'plugin:dialog|open', args: { options: { directory: true } } },
      { cmd: 'plugin:dialog|save', args: { options: { defaultPath: '/a/b.tiff' } } },
      { cmd: 'plugin:dialog|message', args: { message: 'Done', title: 'Export', kind: 'info' } },
      { cmd: 'plugin:dialog|message', args: { message: 'Plain' } },
      { cmd: 'plugin:opener|open_url', args: { url: 'https://tolvance.app' } },
      { cmd: 'plugin:window|is_fullscreen', args: { label: 'main' } },
      { cmd: 'plugin:window|set_fullscreen', args: { label: 'main', value: true } },
      { cmd: 'plugin:window|set_theme', args: { label: 'main', value: null } },
    ]);
  });

  it('the dialog stub answers in the page without calling the program', async () => {
    bridge = mockBridge();
    window.__tvqDialogStub = { open: () => ['/stub.jpg'], save: () => null };
    await expect(bridgePlatform.openDialog({ multiple: true })).resolves.toEqual(['/stub.jpg']);
    await expect(bridgePlatform.saveDialog({})).resolves.toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it('file drops arrive as over, drop and leave with their paths, until the subscription ends', async () => {
    bridge = mockBridge();
    const seen: unknown[] = [];
    const unlisten = await (await bridgePlatform.loadWindow()).onDragDropEvent((e) => seen.push(e));
    bridge.emit(DRAG_DROP_EVENT, { type: 'over', paths: ['/a.jpg'], position: { x: 1, y: 2 } });
    bridge.emit(DRAG_DROP_EVENT, { type: 'drop', paths: ['/a.jpg'], position: { x: 1, y: 2 } });
    bridge.emit(DRAG_DROP_EVENT, { type: 'leave' });
    unlisten();
    bridge.emit(DRAG_DROP_EVENT, { type: 'leave' });
    expect(seen).toEqual([
      { type: 'over', paths: ['/a.jpg'], position: { x: 1, y: 2 } },
      { type: 'drop', paths: ['/a.jpg'], position: { x: 1, y: 2 } },
      { type: 'leave' },
    ]);
  });
});
