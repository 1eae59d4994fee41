// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { resetStores } from '../testing/stores';
import { useCollageStore } from '../stores/collageStore';
import { syncMenuChecks } from './menuChecks';

describe('menu check marks', () => {
  it('follow the collage settings from the start', async () => {
    const fake = resetStores({ sync_menu_check: null, save_settings: null });
    const stop = syncMenuChecks();
    const checks = () => fake.callsOf('sync_menu_check').map((c) => `${c.id}=${c.checked}`);
    expect(checks()).toEqual([
      'toggle_grid=false',
      'snap_grid=true',
      'snap_edges=true',
      'grid_1=false',
      'grid_2=false',
      'grid_5=true',
      'grid_10=false',
      'grid_20=false',
      'grid_50=false',
    ]);
    fake.calls.length = 0;
    useCollageStore.getState().setGridEnabled(true);
    expect(checks()).toEqual(['toggle_grid=true', 'snap_grid=true', 'snap_edges=true']);
    fake.calls.length = 0;
    useCollageStore.getState().setGridSize(12.7);
    expect(checks().filter((c) => c.endsWith('=true'))).toEqual([]);
    stop();
    fake.calls.length = 0;
    useCollageStore.getState().setGridEnabled(false);
    expect(checks()).toEqual([]);
  });
});
