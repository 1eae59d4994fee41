// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateInfo } from '../core/types';
import { resetStores } from '../testing/stores';
import { isSafeDownloadUrl, isWebUrl } from './links';
import { useUpdateStore } from '../stores/updateStore';
import {
  CHECK_INTERVAL_MS,
  checkForUpdates,
  checkIsDue,
  dismissUpdate,
  DISMISSED_VERSION_KEY,
  LAST_CHECKED_KEY,
} from './updateNotice';

const NOW = 1_750_000_000_000;
const update = (latestVersion: string): UpdateInfo => ({
  updateAvailable: true,
  latestVersion,
  latestBuild: 0,
  downloadUrl: '',
});

describe('checkIsDue', () => {
  it.each([
    ['never checked', null, true],
    ['checked 23 hours ago', String(NOW - 23 * 3_600_000), false],
    ['checked exactly a day ago', String(NOW - CHECK_INTERVAL_MS), true],
    ['a time in the future', String(NOW + 60_000), true],
    ['an unreadable time', 'yesterday', true],
  ])('%s: %s', (_name, stored, due) => {
    expect(checkIsDue(NOW, stored)).toBe(due);
  });
});

describe('the update check', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(Date, 'now').mockReturnValue(NOW);
  });
  afterEach(() => vi.restoreAllMocks());

  it('does not ask the core within a day of the last check', async () => {
    const fake = resetStores({ check_for_updates: update('27.0.0') });
    localStorage.setItem(LAST_CHECKED_KEY, String(NOW - 23 * 3_600_000));
    await checkForUpdates();
    expect(fake.callsOf('check_for_updates')).toEqual([]);
    expect(useUpdateStore.getState().updateInfo).toBeNull();
  });

  it('asks again when the stored time lies in the future', async () => {
    const fake = resetStores({ check_for_updates: update('27.0.0') });
    localStorage.setItem(LAST_CHECKED_KEY, String(NOW + 5 * CHECK_INTERVAL_MS));
    await checkForUpdates();
    expect(fake.callsOf('check_for_updates')).toHaveLength(1);
    expect(localStorage.getItem(LAST_CHECKED_KEY)).toBe(String(NOW));
  });

  it('of two checks on their way the newer one answers, even when the older one is slower', async () => {
    const fake = resetStores({});
    const held = fake.hold<UpdateInfo>('check_for_updates');
    const first = checkForUpdates();
    const second = checkForUpdates(true);
    held[1].resolve(update('28.0.0'));
    await second;
    held[0].resolve(update('27.0.0'));
    await first;
    expect(useUpdateStore.getState().updateInfo?.latestVersion).toBe('28.0.0');
  });

  it('a dismissed version stays hidden after a restart; a newer one is announced', async () => {
    resetStores({ check_for_updates: update('27.0.0') });
    await checkForUpdates();
    dismissUpdate();
    expect(localStorage.getItem(DISMISSED_VERSION_KEY)).toBe('27.0.0');

    resetStores({ check_for_updates: update('27.0.0') });
    await checkForUpdates(true);
    expect(useUpdateStore.getState().dismissed).toBe(true);

    resetStores({ check_for_updates: update('27.1.0') });
    await checkForUpdates(true);
    expect(useUpdateStore.getState()).toMatchObject({ dismissed: false, updateInfo: { latestVersion: '27.1.0' } });
  });

  it('a failed check stores no time, so the next start asks again', async () => {
    resetStores({
      check_for_updates: () => {
        throw 'offline';
      },
    });
    await checkForUpdates();
    expect(localStorage.getItem(LAST_CHECKED_KEY)).toBeNull();
    expect(useUpdateStore.getState().updateInfo).toBeNull();
  });
});

describe('outside addresses', () => {
  // address, opened as a link, offered as a download
  it.each([
    ['https://tolvance.app/download', true, true],
    ['http://tolvance.app/download', true, false],
    ['file:///etc/passwd', false, false],
    ['javascript:alert(1)', false, false],
    ['mailto:info@tolvance.app', false, false],
    ['', false, false],
    [null, false, false],
    ['not a url', false, false],
  ])('%j: link %s, download %s', (url, link, download) => {
    expect(isWebUrl(url)).toBe(link);
    expect(isSafeDownloadUrl(url)).toBe(download);
  });
});
