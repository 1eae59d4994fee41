import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { ensureTexts } from '../testing/stores';
import { ConfirmDialog } from './ConfirmDialog';

beforeAll(() => ensureTexts());
afterEach(cleanup);

function show(patch: Partial<Parameters<typeof ConfirmDialog>[0]> = {}) {
  const props = {
    open: true,
    title: 'Preset löschen',
    message: '«A» löschen?',
    onConfirm: vi.fn(),
    onCancel: vi.fn(),
    ...patch,
  };
  render(<ConfirmDialog {...props} />);
  return props;
}

describe('ConfirmDialog', () => {
  it('offers the default labels and paints a dangerous confirmation red', () => {
    show({ danger: true });
    expect(screen.getByText('Abbrechen')).toBeTruthy();
    expect(screen.getByText('Bestätigen').style.background).toBe('var(--tvq-red)');
    expect(screen.getByRole('dialog').style.width).toBe('360px');
  });

  it.each([
    ['Enter confirms', () => fireEvent.keyDown(window, { key: 'Enter' }), 'onConfirm'],
    ['the confirm button confirms', () => fireEvent.click(screen.getByText('Löschen')), 'onConfirm'],
    ['Escape cancels', () => fireEvent.keyDown(window, { key: 'Escape' }), 'onCancel'],
    ['the backdrop cancels', () => fireEvent.mouseDown(screen.getByRole('dialog').parentElement!), 'onCancel'],
  ] as const)('%s', (_, act, called) => {
    const props = show({ confirmLabel: 'Löschen' });
    act();
    expect(props[called]).toHaveBeenCalledTimes(1);
    expect(props[called === 'onConfirm' ? 'onCancel' : 'onConfirm']).not.toHaveBeenCalled();
  });

  it('closed, it shows nothing and Enter does nothing', () => {
    const props = show({ open: false });
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(props.onConfirm).not.toHaveBeenCalled();
  });
});
