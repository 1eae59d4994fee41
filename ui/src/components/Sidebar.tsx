// The left sidebar: the settings sections in their fixed order, the export panel at its foot.

import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { AppMode } from '../core/types';
import { useImageStore } from '../stores/imageStore';
import { CollageSection } from './collage/CollageSection';
import { ExportPanel } from './ExportPanel';
import { ImageInfoSection } from './ImageInfoSection';
import { MultiPanelSection } from './multipanel/MultiPanelSection';
import { EdgeLabelSection } from './sections/EdgeLabelSection';
import { LogoSection } from './sections/LogoSection';
import { MarkersSection } from './sections/MarkersSection';
import { PresetsSection } from './sections/PresetsSection';
import { QualitySection } from './sections/QualitySection';
import { SizeSection } from './sections/SizeSection';
import { WrapSection } from './sections/WrapSection';
import { SidebarSection } from './SidebarSection';

export const SIDEBAR_WIDTH = 280;

/** The most of the sidebar's height the export panel takes; beyond it the panel scrolls. */
export const EXPORT_PANEL_MAX_SHARE = 0.36;

interface SectionSpec {
  id: string;
  titleKey: string;
  defaultOpen: boolean;
  shown(mode: AppMode, hasImage: boolean): boolean;
  content(mode: AppMode): ReactNode;
}

const always = () => true;

export const SIDEBAR_SECTIONS: readonly SectionSpec[] = [
  {
    id: 'imageInfo',
    titleKey: 'sidebar.imageInfo',
    defaultOpen: false,
    shown: (_m, img) => img,
    content: () => <ImageInfoSection />,
  },
  { id: 'presets', titleKey: 'sidebar.presets', defaultOpen: true, shown: always, content: () => <PresetsSection /> },
  {
    id: 'multipanel',
    titleKey: 'multipanel.title',
    defaultOpen: true,
    shown: (m) => m === 'multipanel',
    content: () => <MultiPanelSection />,
  },
  {
    id: 'canvasSize',
    titleKey: 'sidebar.canvasSize',
    defaultOpen: true,
    shown: always,
    content: (m) => <SizeSection multiPanel={m === 'multipanel'} />,
  },
  {
    id: 'collage',
    titleKey: 'collage.title',
    defaultOpen: true,
    shown: (m) => m === 'collage',
    content: () => <CollageSection />,
  },
  {
    id: 'quality',
    titleKey: 'sidebar.quality',
    defaultOpen: true,
    shown: always,
    content: (m) => <QualitySection collage={m === 'collage'} />,
  },
  {
    id: 'wrap',
    titleKey: 'sidebar.wrap',
    defaultOpen: true,
    shown: always,
    content: (m) => <WrapSection collage={m === 'collage'} />,
  },
  { id: 'markers', titleKey: 'sidebar.markers', defaultOpen: false, shown: always, content: () => <MarkersSection /> },
  {
    id: 'edgeLabels',
    titleKey: 'sidebar.edgeLabels',
    defaultOpen: false,
    shown: always,
    content: (m) => <EdgeLabelSection multiPanel={m === 'multipanel'} />,
  },
  { id: 'backside', titleKey: 'backside.title', defaultOpen: false, shown: always, content: () => <LogoSection /> },
];

export function Sidebar({ visible, appMode }: { visible: boolean; appMode: AppMode }) {
  const { t } = useTranslation();
  const hasImage = useImageStore((s) => s.info !== null);
  if (!visible) return null;
  return (
    <aside
      data-testid="sidebar"
      style={{
        width: SIDEBAR_WIDTH,
        minWidth: SIDEBAR_WIDTH,
        display: 'flex',
        flexDirection: 'column',
        borderRight: '1px solid var(--tvq-border)',
        background: 'var(--tvq-bg-base)',
        height: '100%',
      }}
    >
      <div
        data-testid="sidebar-settings"
        className="tvq-scrollbar"
        style={{ flex: '1 1 0', minHeight: 0, overflowY: 'auto' }}
      >
        {SIDEBAR_SECTIONS.filter((s) => s.shown(appMode, hasImage)).map(({ id, titleKey, defaultOpen, content }) => (
          <SidebarSection key={id} title={t(titleKey)} defaultOpen={defaultOpen}>
            {content(appMode)}
          </SidebarSection>
        ))}
      </div>
      {/* The settings keep the larger share: a full export panel (result, pill, warning) scrolls. */}
      <div
        data-testid="sidebar-export"
        className="tvq-scrollbar"
        style={{
          flex: '0 0 auto',
          maxHeight: `${EXPORT_PANEL_MAX_SHARE * 100}%`,
          overflowY: 'auto',
          borderTop: '1px solid var(--tvq-border)',
          background: 'var(--tvq-bg-raised)',
        }}
      >
        <ExportPanel />
      </div>
    </aside>
  );
}
