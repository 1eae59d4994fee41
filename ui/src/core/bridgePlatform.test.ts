import { afterEach, describe, expect, it } from 'vitest';
import { mockBridge, type MockBridge } from '../bridge/testing';
import { bridgePlatform } from './bridgePlatform';
import { setPlatform } from './platform';
import * as core from './commands';

let bridge: MockBridge | undefined;
afterEach(() => bridge?.restore());

describe('bridgePlatform', () => {
  it('calls commands with their argument keys and hands back the error text', async () => {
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

  it('delivers events with their payload and ends the subscription', async () => {
    bridge = mockBridge();
    const seen: unknown[] = [];
    const unlisten = await bridgePlatform.listen<string>('menu-action', (e) => seen.push(e.payload));
    bridge.emit('menu-action', 'about');
    bridge.emit('open-files', ['/a.jpg']);
    unlisten();
    bridge.emit('menu-action', 'settings');
    expect(seen).toEqual(['about']);
  });

  it('loads the window services and passes file drops through', async () => {
    bridge = mockBridge({ 'plugin:window|is_fullscreen': () => true, 'plugin:window|set_fullscreen': () => null });
    const win = await bridgePlatform.loadWindow();
    expect(await win.isFullscreen()).toBe(true);
    await win.setFullscreen(false);
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'plugin:window|set_fullscreen', args: { label: 'main', value: false } });
    const drops: unknown[] = [];
    const off = await win.onDragDropEvent((e) => drops.push(e));
    const { DRAG_DROP_EVENT } = await import('../bridge/window');
    bridge.emit(DRAG_DROP_EVENT, { type: 'drop', paths: ['/a.jpg'], position: { x: 1, y: 2 } });
    off();
    expect(drops).toEqual([{ type: 'drop', paths: ['/a.jpg'], position: { x: 1, y: 2 } }]);
  });
});
