import { platform } from '../core/platform';
import type { Action } from './action';

export const toggleFullscreen: Action = {
  name: 'toggleFullscreen',
  async run() {
    try {
      const win = await platform().loadWindow();
      await win.setFullscreen(!(await win.isFullscreen()));
    } catch (error) {
      console.error('Fullscreen toggle failed:', error);
    }
  },
};
