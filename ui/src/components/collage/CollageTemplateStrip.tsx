// The strip of layout templates at the editor's right: a sketch per template (a click applies
// it), the built-ins apart from the user's, "+" to save the layout, and a small menu per template.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  applyCollageTemplate,
  deleteCollageTemplate,
  saveLayoutAsTemplate,
  updateTemplateFromLayout,
} from '../../actions/collage';
import type { CollageTemplate } from '../../core/types';
import { useCatalogueStore } from '../../stores/catalogueStore';
import { useCollageStore } from '../../stores/collageStore';
import { MenuEntry, MenuFrame } from '../ContextMenu';

export const TEMPLATE_STRIP_WIDTH = 80;
const PRESSED_MS = 200;

/** The template's slots on a unit square, each turned about its centre, with a shadow copy. */
export function TemplateSketch({ template, size = 48 }: { template: CollageTemplate; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 1 1" aria-hidden="true">
      {template.items.map((slot, i) => {
        const cx = slot.x + slot.width / 2;
        const cy = slot.y + slot.height / 2;
        const turn = slot.rotation ? `rotate(${slot.rotation} ${cx} ${cy})` : undefined;
        return (
          <g key={i} transform={turn}>
            {slot.shadow && (
              <rect
                x={slot.x + 0.012}
                y={slot.y + 0.012}
                width={slot.width}
                height={slot.height}
                fill="rgba(0, 0, 0, 0.45)"
              />
            )}
            <rect
              x={slot.x}
              y={slot.y}
              width={slot.width}
              height={slot.height}
              fill="rgba(255, 255, 255, 0.85)"
              stroke="var(--tvq-accent)"
              strokeWidth={0.02}
            />
          </g>
        );
      })}
    </svg>
  );
}

function TemplateButton({
  template,
  pressed,
  onApply,
  onMenu,
}: {
  template: CollageTemplate;
  pressed: boolean;
  onApply(): void;
  onMenu(x: number, y: number): void;
}) {
  return (
    <button
      type="button"
      title={template.name}
      data-template-id={template.id}
      className="tvq-focus tvq-hover"
      aria-pressed={pressed}
      onClick={onApply}
      onContextMenu={(e) => {
        e.preventDefault();
        onMenu(e.clientX, e.clientY);
      }}
      style={{
        width: 64,
        height: 64,
        flex: '0 0 auto',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        borderRadius: 6,
        border: `1px solid ${pressed ? 'var(--tvq-accent)' : 'var(--tvq-border)'}`,
        background: pressed ? 'var(--tvq-accent-subtle)' : 'var(--tvq-bg-raised)',
      }}
    >
      <TemplateSketch template={template} />
    </button>
  );
}

export function CollageTemplateStrip() {
  const { t } = useTranslation();
  const templates = useCatalogueStore((s) => s.collageTemplates);
  const hasItems = useCollageStore((s) => s.items.length > 0);
  const [pressed, setPressed] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; template: CollageTemplate } | null>(null);
  const builtIns = templates.filter((tpl) => tpl.isBuiltIn);
  const user = templates.filter((tpl) => !tpl.isBuiltIn);

  const apply = (template: CollageTemplate) => {
    applyCollageTemplate(template);
    setPressed(template.id);
    setTimeout(() => setPressed((id) => (id === template.id ? null : id)), PRESSED_MS);
  };
  const button = (template: CollageTemplate) => (
    <TemplateButton
      key={template.id}
      template={template}
      pressed={pressed === template.id}
      onApply={() => apply(template)}
      onMenu={(x, y) => setMenu({ x, y, template })}
    />
  );

  return (
    <div
      data-testid="collage-template-strip"
      className="tvq-scrollbar"
      style={{
        width: TEMPLATE_STRIP_WIDTH,
        minWidth: TEMPLATE_STRIP_WIDTH,
        height: '100%',
        overflowY: 'auto',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 6,
        padding: '8px 0',
        borderLeft: '1px solid var(--tvq-border)',
        background: 'var(--tvq-bg-base)',
      }}
    >
      <div style={{ fontSize: 10, fontWeight: 600, color: 'var(--tvq-text-muted)', textTransform: 'uppercase' }}>
        {t('collage.templates')}
      </div>
      {builtIns.map(button)}
      {user.length > 0 && <div style={{ width: 48, height: 1, background: 'var(--tvq-border)' }} />}
      {user.map(button)}
      <button
        type="button"
        title={t('collage.saveAsTemplate')}
        aria-label={t('collage.saveAsTemplate')}
        className="tvq-focus tvq-hover"
        onClick={() => {
          if (hasItems) void saveLayoutAsTemplate();
        }}
        style={{
          width: 64,
          height: 64,
          flex: '0 0 auto',
          borderRadius: 6,
          border: '1px dashed var(--tvq-border)',
          fontSize: 22,
          color: 'var(--tvq-text-muted)',
        }}
      >
        +
      </button>
      {menu && (
        <MenuFrame x={menu.x} y={menu.y} onClose={() => setMenu(null)} testId="collage-menu">
          <MenuEntry
            label={t('collage.applyTemplate')}
            onChoose={() => {
              apply(menu.template);
              setMenu(null);
            }}
          />
          {!menu.template.isBuiltIn && (
            <>
              <MenuEntry
                label={t('collage.updateTemplate')}
                onChoose={() => {
                  void updateTemplateFromLayout(menu.template);
                  setMenu(null);
                }}
              />
              <MenuEntry
                label={t('filmstrip.delete')}
                danger
                onChoose={() => {
                  void deleteCollageTemplate(menu.template.id);
                  setMenu(null);
                }}
              />
            </>
          )}
        </MenuFrame>
      )}
    </div>
  );
}
