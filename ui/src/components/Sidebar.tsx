// The left sidebar: the settings sections in their fixed order, the export panel at its foot.

import type { ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import type { AppMode } from '../core/types';
import { useImageStore } from '../stores/imageStore';
import { ImageInfoSection } from './ImageInfoSection';
import { SidebarSection } from './SidebarSection';

export const SIDEBAR_WIDTH = 280;

interface SectionSpec {
  id: string;
  titleKey: string;
  defaultOpen: boolean;
  shown(mode: AppMode, hasImage: boolean): boolean;
  content: ComponentType;
}

const always = () => true;

// Sections whose controls come with the canvas settings, presets, multi-panel, collage and
// export work take their place here and stay empty until then.
const EmptySection: ComponentType = () => null;

export const SIDEBAR_SECTIONS: readonly SectionSpec[] = [
  {
    id: 'imageInfo',
    titleKey: 'sidebar.imageInfo',
    defaultOpen: false,
    shown: (_m, img) => img,
    content: ImageInfoSection,
  },
  { id: 'presets', titleKey: 'sidebar.presets', defaultOpen: true, shown: always, content: EmptySection },
  {
    id: 'multipanel',
    titleKey: 'multipanel.title',
    defaultOpen: true,
    shown: (m) => m === 'multipanel',
    content: EmptySection,
  },
  { id: 'canvasSize', titleKey: 'sidebar.canvasSize', defaultOpen: true, shown: always, content: EmptySection },
  {
    id: 'collage',
    titleKey: 'collage.title',
    defaultOpen: true,
    shown: (m) => m === 'collage',
    content: EmptySection,
  },
  { id: 'quality', titleKey: 'sidebar.quality', defaultOpen: true, shown: always, content: EmptySection },
  { id: 'wrap', titleKey: 'sidebar.wrap', defaultOpen: true, shown: always, content: EmptySection },
  { id: 'markers', titleKey: 'sidebar.markers', defaultOpen: false, shown: always, content: EmptySection },
  { id: 'edgeLabels', titleKey: 'sidebar.edgeLabels', defaultOpen: false, shown: always, content: EmptySection },
  { id: 'backside', titleKey: 'backside.title', defaultOpen: false, shown: always, content: EmptySection },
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
      <div className="tvq-scrollbar" style={{ flex: 1, overflowY: 'auto' }}>
        {SIDEBAR_SECTIONS.filter((s) => s.shown(appMode, hasImage)).map(
          ({ id, titleKey, defaultOpen, content: Content }) => (
            <SidebarSection key={id} title={t(titleKey)} defaultOpen={defaultOpen}>
              <Content />
            </SidebarSection>
          ),
        )}
      </div>
      <div style={{ borderTop: '1px solid var(--tvq-border)', background: 'var(--tvq-bg-raised)' }}>
        <EmptySection />
      </div>
    </aside>
  );
}
