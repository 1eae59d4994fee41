// A template's panels as a 24 × 16 outline drawing.

import { THUMBNAIL_HEIGHT, THUMBNAIL_WIDTH, templateThumbnail, type PanelTemplate } from '../../geometry/panelWall';

export function PanelTemplateThumbnail({ template }: { template: Pick<PanelTemplate, 'panels' | 'layout'> }) {
  return (
    <svg
      width={THUMBNAIL_WIDTH}
      height={THUMBNAIL_HEIGHT}
      viewBox={`0 0 ${THUMBNAIL_WIDTH} ${THUMBNAIL_HEIGHT}`}
      aria-hidden="true"
      data-testid="template-thumbnail"
    >
      {templateThumbnail(template).map((box, k) => (
        <rect
          key={k}
          x={box.x}
          y={box.y}
          width={box.width}
          height={box.height}
          rx={0.8}
          fill="var(--tvq-accent)"
          fillOpacity={0.3}
          stroke="var(--tvq-accent)"
          strokeWidth={0.7}
        />
      ))}
    </svg>
  );
}
