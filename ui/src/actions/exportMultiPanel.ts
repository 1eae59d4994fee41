// The export of every panel of the layout into a folder chosen in the folder dialog.

import i18next from 'i18next';
import * as core from '../core/commands';
import { platform } from '../core/platform';
import { exportMultiPanelArgs } from '../export/exportArgs';
import { resolveOrientation } from '../export/resolveOrientation';
import { folderOf } from '../geometry/files';
import { rectsOfPanels } from '../geometry/panelRects';
import { useImageStore } from '../stores/imageStore';
import { useJobStore } from '../stores/jobStore';
import { choosePath, currentJob, exportChoices, orientationContext, prepareExport, runCancellable } from './exportJob';

export function exportMultiPanel(): Promise<void> {
  return prepareExport(async () => {
    const info = useImageStore.getState().info;
    const { multiPanel } = useJobStore.getState().settings;
    // The rectangles of the panels as they are: none while a changed layout awaits its arrangement.
    const panelRects = rectsOfPanels(multiPanel.config.panels, multiPanel.arrangement);
    if (!info || !panelRects) return;
    const job = currentJob();
    const choices = exportChoices();
    const outputDir = await choosePath(
      () =>
        platform().openDialog({
          directory: true,
          multiple: false,
          title: i18next.t('batch.outputDir'),
          defaultPath: folderOf(info.path) ?? undefined,
        }),
      'Multi-panel export failed:',
    );
    if (!outputDir) return;
    const orientation = await resolveOrientation(orientationContext(job.config));
    if (orientation === 'cancelled') return;

    await runCancellable('panels', 'Multi-panel export failed:', () =>
      core.exportMultiPanel(
        exportMultiPanelArgs(info.path, outputDir, job, multiPanel.config, panelRects, choices, orientation),
      ),
    );
  });
}
