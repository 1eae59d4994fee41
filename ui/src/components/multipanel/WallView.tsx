// The panels as they hang on the wall, to scale; a click picks a panel like a click on its row.

import type { MouseEvent } from 'react';
import type { MultiPanelConfig } from '../../core/types';
import { WALL_HEIGHT, wallView } from '../../geometry/panelWall';

export function WallView({
  config,
  active,
  selected,
  onPick,
}: {
  config: MultiPanelConfig;
  active: number | null;
  selected: ReadonlySet<number>;
  onPick: (index: number, event: MouseEvent) => void;
}) {
  const view = wallView(config);
  if (!view) return null;
  return (
    <svg width={view.svgWidth} height={WALL_HEIGHT} data-testid="wall-view" style={{ display: 'block' }}>
      {view.panels.map((panel) => {
        const isActive = panel.index === active;
        const lit = isActive || selected.has(panel.index);
        return (
          <g
            key={panel.index}
            data-testid={`wall-panel-${panel.index}`}
            onClick={(event) => onPick(panel.index, event)}
            style={{ cursor: 'pointer' }}
          >
            <rect
              x={panel.x}
              y={panel.y}
              width={panel.width}
              height={panel.height}
              rx={2}
              fill={lit ? 'var(--tvq-accent)' : 'var(--tvq-bg-surface)'}
              fillOpacity={isActive ? 0.9 : lit ? 0.6 : 0.4}
              stroke="var(--tvq-border)"
              strokeWidth={isActive ? 1.5 : 0.5}
            />
            <text
              x={panel.x + panel.width / 2}
              y={panel.y + panel.height / 2}
              textAnchor="middle"
              dominantBaseline="central"
              fontSize={8}
              fill="var(--tvq-text-primary)"
              fillOpacity={0.7}
            >
              {panel.index + 1}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
