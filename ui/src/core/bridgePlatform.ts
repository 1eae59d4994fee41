// The page's platform on the desktop host's bridge.

import { invoke, listen, message, open, openUrl, save } from '../bridge';
import type { Platform, WindowModule } from './platform';

export const bridgePlatform: Platform = {
  invoke: (command, args) => invoke(command, args ?? {}),
  listen: <T>(event: string, handler: (e: { payload: T }) => void) =>
    listen<T>(event, (e) => handler({ payload: e.payload })),
  openDialog: (options) => open(options),
  saveDialog: (options) => save(options),
  message: (text, options) => message(text, options ?? {}),
  openUrl: (url) => openUrl(url),
  async loadWindow(): Promise<WindowModule> {
    // The window services are a chunk of their own, loaded on first use.
    const { getCurrentWindow } = await import('../bridge/window');
    const win = getCurrentWindow();
    return {
      onDragDropEvent: (handler) => win.onDragDropEvent((e) => handler(e.payload)),
      isFullscreen: () => win.isFullscreen(),
      setFullscreen: (fullscreen) => win.setFullscreen(fullscreen),
      setTheme: (theme) => win.setTheme(theme),
    };
  },
};
