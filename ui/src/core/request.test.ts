// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useStatusStore } from '../stores/statusStore';
import { resetStores } from '../testing/stores';
import { errorText } from '../format/errorText';
import { request, supersede } from './request';

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('late answers', () => {
  beforeEach(() => {
    resetStores();
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('only the newest request of a kind is applied; requests for other targets run beside it', async () => {
    const a = deferred<string>();
    const b = deferred<string>();
    const other = deferred<string>();
    const first = request('preview', () => a.promise, { log: 'x' });
    const second = request('preview', () => b.promise, { log: 'x' });
    const elsewhere = request('preview', () => other.promise, { log: 'x', target: '/b.jpg' });
    b.resolve('new');
    a.resolve('old');
    other.resolve('b');
    expect(await first).toEqual({ status: 'stale' });
    expect(await second).toEqual({ status: 'done', value: 'new' });
    expect(await elsewhere).toEqual({ status: 'done', value: 'b' });
  });

  it('an answer no longer wanted, or superseded, is stale', async () => {
    let shown = '/a.jpg';
    const unwanted = request('image', async () => 1, { log: 'x', stillWanted: () => shown === '/a.jpg' });
    shown = '/b.jpg';
    const d = deferred<number>();
    const superseded = request('thumbnail', () => d.promise, { log: 'x' });
    supersede('thumbnail');
    d.resolve(2);
    expect(await unwanted).toEqual({ status: 'stale' });
    expect(await superseded).toEqual({ status: 'stale' });
  });

  it('a current failure is logged and shown in the status bar; a stale one and a silent one are not', async () => {
    const late = deferred<never>();
    const stale = request('quality', () => late.promise, { log: 'Quality check failed:' });
    const failed = request('quality', () => Promise.reject('no image'), { log: 'Quality check failed:' });
    expect(await failed).toEqual({ status: 'failed', error: 'no image' });
    late.reject('older');
    expect(await stale).toEqual({ status: 'stale' });
    expect(console.error).toHaveBeenCalledTimes(1);
    expect(console.error).toHaveBeenCalledWith('Quality check failed:', 'no image');
    expect(useStatusStore.getState().failure).toEqual({ kind: 'quality', detail: 'no image' });
    useStatusStore.getState().clearFailure();
    await request('image', () => Promise.reject('gone'), { log: 'x', silent: true });
    expect(useStatusStore.getState().failure).toBeNull();
  });

  it('a call that throws at once counts as a failure', async () => {
    const answer = await request(
      'presets',
      () => {
        throw new Error('bridge down');
      },
      { log: 'x' },
    );
    expect(answer).toMatchObject({ status: 'failed' });
    expect(useStatusStore.getState().failure?.detail).toBe('bridge down');
  });

  it.each([
    ['Read failed: gone', 'Read failed: gone'],
    [new Error('boom'), 'boom'],
    [{ code: 3 }, '{"code":3}'],
    [undefined, 'undefined'],
  ])('the text of %j is %s', (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
