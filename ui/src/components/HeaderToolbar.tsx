// The bar across the top: product mark, open and recent files, mode switcher, About, sidebar.

import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { openSingleImage } from '../actions/openSingleImage';
import type { AppMode } from '../core/types';
import { fileNameOf } from '../geometry/files';
import { openImage } from '../actions/openImage';
import { useCatalogueStore } from '../stores/catalogueStore';
import { POPUP_MARGIN, type Box } from '../geometry/popupPlacement';
import { AboutDialog } from './AboutDialog';
import { ClockIcon, FolderIcon, GridIcon, InfoIcon, PanelsIcon, PictureIcon, SidebarIcon } from './icons';
import { SIDEBAR_WIDTH } from './Sidebar';
import { usePopupPlacement } from './usePopupPlacement';

export const MODES: readonly { id: AppMode; labelKey: string; icon: () => ReactNode }[] = [
  { id: 'single', labelKey: 'toolbar.single', icon: () => <PictureIcon /> },
  { id: 'multipanel', labelKey: 'multipanel.title', icon: () => <PanelsIcon /> },
  { id: 'collage', labelKey: 'collage.title', icon: () => <GridIcon /> },
];

const RECENT_FILES_MAX_HEIGHT = 320;

const isMac = () => typeof navigator !== 'undefined' && navigator.platform.includes('Mac');

const barButton: CSSProperties = {
  display: 'inline-flex',
  alignItems: 'center',
  gap: 6,
  height: 32,
  padding: '0 10px',
  borderRadius: 6,
  color: 'var(--tvq-text-secondary)',
};

/** The drop-down of recent files under its button (`anchor`), kept inside the window. */
function RecentFilesList({ anchor, onChosen }: { anchor: Box; onChosen(): void }) {
  const { t } = useTranslation();
  const recentFiles = useCatalogueStore((s) => s.recentFiles);
  const { ref, style } = usePopupPlacement<HTMLDivElement>(anchor, RECENT_FILES_MAX_HEIGHT);
  return (
    <div
      ref={ref}
      role="menu"
      className="tvq-scrollbar"
      style={{
        ...style,
        zIndex: 50,
        width: 384,
        maxWidth: `calc(100vw - ${2 * POPUP_MARGIN}px)`,
        borderRadius: 8,
        border: '1px solid var(--tvq-border)',
        background: 'var(--tvq-bg-raised)',
        boxShadow: '0 8px 24px rgba(0,0,0,0.35)',
        padding: 6,
      }}
    >
      <div
        style={{
          fontSize: 10,
          textTransform: 'uppercase',
          letterSpacing: '0.08em',
          color: 'var(--tvq-text-muted)',
          padding: '4px 8px',
        }}
      >
        {t('toolbar.recentFiles')}
      </div>
      {recentFiles.map((path) => (
        <button
          key={path}
          type="button"
          role="menuitem"
          className="tvq-focus tvq-hover"
          onClick={() => {
            onChosen();
            void openImage(path);
          }}
          style={{ display: 'block', width: '100%', textAlign: 'left', padding: '5px 8px', borderRadius: 5 }}
        >
          <div style={{ fontSize: 12, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
            {fileNameOf(path)}
          </div>
          <div
            style={{
              fontSize: 10,
              color: 'var(--tvq-text-muted)',
              overflow: 'hidden',
              textOverflow: 'ellipsis',
              whiteSpace: 'nowrap',
            }}
          >
            {path}
          </div>
        </button>
      ))}
    </div>
  );
}

function RecentFiles() {
  const { t } = useTranslation();
  const recentFiles = useCatalogueStore((s) => s.recentFiles);
  const [open, setOpen] = useState(false);
  const [anchor, setAnchor] = useState<Box | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const empty = recentFiles.length === 0;

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener('mousedown', onPress);
    return () => window.removeEventListener('mousedown', onPress);
  }, [open]);

  return (
    <div ref={box} style={{ position: 'relative' }}>
      <button
        type="button"
        className="tvq-focus tvq-hover"
        title={t('toolbar.recentFiles')}
        aria-label={t('toolbar.recentFiles')}
        disabled={empty}
        onClick={(event) => {
          const r = event.currentTarget.getBoundingClientRect();
          setAnchor({ left: r.left, top: r.top - 4, right: r.right, bottom: r.bottom + 4 });
          setOpen((o) => !o);
        }}
        style={{ ...barButton, opacity: empty ? 0.3 : 1 }}
      >
        <ClockIcon />
      </button>
      {open && !empty && anchor && <RecentFilesList anchor={anchor} onChosen={() => setOpen(false)} />}
    </div>
  );
}

export function HeaderToolbar({
  sidebarVisible,
  onToggleSidebar,
  appMode,
  onModeChange,
}: {
  sidebarVisible: boolean;
  onToggleSidebar: () => void;
  appMode: AppMode;
  onModeChange: (mode: AppMode) => void;
}) {
  const { t } = useTranslation();
  const [aboutOpen, setAboutOpen] = useState(false);
  const sidebarTip = `${t('toolbar.toggleSidebar', {
    action: t(sidebarVisible ? 'toolbar.hide' : 'toolbar.show'),
  })} (${isMac() ? '⌘' : 'Ctrl'}+B)`;

  return (
    <header
      data-testid="header-toolbar"
      style={{
        height: 64,
        flexShrink: 0,
        display: 'flex',
        alignItems: 'center',
        borderBottom: '1px solid var(--tvq-border)',
        background: 'var(--tvq-bg-base)',
        paddingRight: 12,
      }}
    >
      <div
        style={{ width: SIDEBAR_WIDTH, flexShrink: 0, display: 'flex', alignItems: 'center', gap: 10, paddingLeft: 14 }}
      >
        <img src="/logo-32.png" alt="" width={36} height={36} draggable={false} style={{ borderRadius: 8 }} />
        <span style={{ fontSize: 13, fontWeight: 600 }}>Tolvance</span>
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 4 }}>
        <button
          type="button"
          className="tvq-focus tvq-hover"
          onClick={() => void openSingleImage.run()}
          style={barButton}
        >
          <FolderIcon />
          <span>{t('toolbar.open')}</span>
        </button>
        <RecentFiles />
      </div>
      <span style={{ flex: 1 }} />
      <div
        role="group"
        style={{
          display: 'flex',
          gap: 2,
          padding: 3,
          borderRadius: 8,
          background: 'var(--tvq-bg-deep)',
          border: '1px solid var(--tvq-border-subtle)',
        }}
      >
        {MODES.map(({ id, labelKey, icon }, i) => {
          const active = id === appMode;
          const label = t(labelKey);
          return (
            <button
              key={id}
              type="button"
              className={active ? 'tvq-focus' : 'tvq-focus tvq-hover'}
              aria-pressed={active}
              title={`${label} (⌘${i + 1})`}
              onClick={() => onModeChange(id)}
              style={{
                ...barButton,
                height: 28,
                fontSize: 12,
                // Inactive modes stay transparent through the style sheet, so the hover rule reaches them.
                ...(active ? { background: 'var(--tvq-bg-surface)' } : {}),
                color: active ? 'var(--tvq-text-primary)' : 'var(--tvq-text-muted)',
                boxShadow: active ? '0 1px 3px rgba(0,0,0,0.25), inset 0 1px 0 rgba(255,255,255,0.04)' : 'none',
              }}
            >
              {icon()}
              <span>{label}</span>
            </button>
          );
        })}
      </div>
      <span style={{ flex: 1 }} />
      <button
        type="button"
        className="tvq-focus tvq-hover"
        title="Info"
        aria-label="Info"
        onClick={() => setAboutOpen(true)}
        style={barButton}
      >
        <InfoIcon />
      </button>
      <button
        type="button"
        className="tvq-focus tvq-hover"
        title={sidebarTip}
        aria-label={sidebarTip}
        aria-pressed={sidebarVisible}
        onClick={onToggleSidebar}
        style={{
          ...barButton,
          ...(sidebarVisible ? { color: 'var(--tvq-text-primary)', background: 'var(--tvq-bg-hover)' } : {}),
        }}
      >
        <SidebarIcon />
      </button>
      <AboutDialog open={aboutOpen} onClose={() => setAboutOpen(false)} />
    </header>
  );
}
