// The collage editor's right-button menus: for a frame (arrangement of the selection, stacking,
// background, turning, duplicating, clearing and deleting) and for the bare canvas (background).

import { useTranslation } from 'react-i18next';
import {
  alignCollageItems,
  distributeCollageItems,
  duplicateSelectedCollageItems,
  matchCollageItemSizes,
  moveCollageItemInStack,
  removeCollageItem,
  setCollageBackgroundImage,
  setCollageEditingBackground,
  updateCollageItem,
} from '../../actions/collage';
import { useCollageStore } from '../../stores/collageStore';
import { MenuEntry, MenuFrame, MenuSeparator } from '../ContextMenu';

export interface CollageMenuRequest {
  /** Window coordinates of the press. */
  x: number;
  y: number;
  /** The frame it was opened on; none for the bare canvas. */
  itemId: string | null;
}

interface Props {
  request: CollageMenuRequest;
  onClose(): void;
}

function IconRow({
  title,
  entries,
}: {
  title: string;
  entries: { label: string; onChoose(): void; disabled?: boolean }[];
}) {
  return (
    <div style={{ padding: '3px 6px' }}>
      <div style={{ fontSize: 10, color: 'var(--tvq-text-muted)', marginBottom: 3 }}>{title}</div>
      <div style={{ display: 'flex', gap: 3, flexWrap: 'wrap' }}>
        {entries.map((e) => (
          <button
            key={e.label}
            type="button"
            role="menuitem"
            title={e.label}
            aria-label={e.label}
            className="tvq-hover"
            disabled={e.disabled}
            onClick={e.onChoose}
            style={{
              padding: '3px 6px',
              borderRadius: 4,
              border: '1px solid var(--tvq-border)',
              fontSize: 11,
              opacity: e.disabled ? 0.45 : 1,
            }}
          >
            {e.label}
          </button>
        ))}
      </div>
    </div>
  );
}

export function CollageContextMenu({ request, onClose }: Props) {
  const { t } = useTranslation();
  const items = useCollageStore((s) => s.items);
  const selectedCount = useCollageStore((s) => s.selectedItemIds.size);
  const hasBackground = useCollageStore((s) => s.backgroundImageId !== null);
  const choose = (fn: () => void) => () => {
    fn();
    onClose();
  };

  const backgroundEntries = hasBackground && (
    <>
      <MenuEntry label={t('collage.adjustBackground')} onChoose={choose(() => setCollageEditingBackground(true))} />
      <MenuEntry label={t('collage.removeBackground')} onChoose={choose(() => setCollageBackgroundImage(null))} />
    </>
  );

  const item = request.itemId ? items.find((i) => i.id === request.itemId) : undefined;
  if (!item) {
    return (
      <MenuFrame x={request.x} y={request.y} onClose={onClose} testId="collage-menu">
        {backgroundEntries || <MenuEntry label={t('collage.noBackground')} disabled onChoose={() => {}} />}
      </MenuFrame>
    );
  }

  return (
    <MenuFrame x={request.x} y={request.y} onClose={onClose} testId="collage-menu">
      {selectedCount >= 2 && (
        <>
          <IconRow
            title={t('multipanel.align')}
            entries={[
              { label: t('collage.alignLeft'), onChoose: choose(() => alignCollageItems('left')) },
              { label: t('collage.alignCenter'), onChoose: choose(() => alignCollageItems('centerH')) },
              { label: t('collage.alignRight'), onChoose: choose(() => alignCollageItems('right')) },
              { label: t('collage.alignTop'), onChoose: choose(() => alignCollageItems('top')) },
              { label: t('collage.alignMiddle'), onChoose: choose(() => alignCollageItems('centerV')) },
              { label: t('collage.alignBottom'), onChoose: choose(() => alignCollageItems('bottom')) },
            ]}
          />
          <MenuSeparator />
          <IconRow
            title={t('multipanel.distribute')}
            entries={[
              {
                label: t('collage.distributeH'),
                onChoose: choose(() => distributeCollageItems('horizontal')),
                disabled: selectedCount < 3,
              },
              {
                label: t('collage.distributeV'),
                onChoose: choose(() => distributeCollageItems('vertical')),
                disabled: selectedCount < 3,
              },
            ]}
          />
          <MenuSeparator />
          <IconRow
            title={t('collage.alignMatch')}
            entries={[
              { label: t('size.width'), onChoose: choose(() => matchCollageItemSizes('width')) },
              { label: t('size.height'), onChoose: choose(() => matchCollageItemSizes('height')) },
              { label: t('collage.size'), onChoose: choose(() => matchCollageItemSizes('both')) },
            ]}
          />
          <MenuSeparator />
        </>
      )}
      <MenuEntry
        label={t('collage.bringForward')}
        onChoose={choose(() => moveCollageItemInStack(item.id, 'bringForward'))}
      />
      <MenuEntry
        label={t('collage.sendBackward')}
        onChoose={choose(() => moveCollageItemInStack(item.id, 'sendBackward'))}
      />
      <MenuEntry
        label={t('collage.bringToFront')}
        onChoose={choose(() => moveCollageItemInStack(item.id, 'bringToFront'))}
      />
      <MenuEntry
        label={t('collage.sendToBack')}
        onChoose={choose(() => moveCollageItemInStack(item.id, 'sendToBack'))}
      />
      <MenuSeparator />
      {item.imageId && (
        <MenuEntry
          label={t('collage.setBackground')}
          onChoose={choose(() => setCollageBackgroundImage(item.imageId))}
        />
      )}
      {backgroundEntries}
      {(item.imageId || hasBackground) && <MenuSeparator />}
      <MenuEntry
        label={t('collage.rotate90')}
        onChoose={choose(() => updateCollageItem(item.id, { rotation: (item.rotation + 90) % 360 }))}
      />
      <MenuEntry label={t('collage.duplicate')} onChoose={choose(duplicateSelectedCollageItems)} />
      <MenuSeparator />
      {item.imageId && (
        <MenuEntry
          label={t('collage.clearFrame')}
          onChoose={choose(() => updateCollageItem(item.id, { imageId: null, cropRect: null }))}
        />
      )}
      <MenuEntry label={t('collage.deleteFrame')} danger onChoose={choose(() => removeCollageItem(item.id))} />
    </MenuFrame>
  );
}
