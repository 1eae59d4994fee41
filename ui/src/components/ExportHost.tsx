// What an export needs while it runs, whether or not the sidebar with the export panel is shown:
// the core's progress events, Escape as cancel, the print-orientation question, and the export of
// the current mode published for the menu and Ctrl+E.

import { useEffect } from 'react';
import { cancelExport } from '../actions/cancelExport';
import { exportCurrent } from '../actions/exportCurrent';
import { followExportProgress } from '../actions/exportProgress';
import {
  cancelOrientation,
  commitOrientation,
  focusOrientationImage,
  overrideRollWidth,
} from '../actions/orientationDialog';
import { rollWidthLimit } from '../export/resolveOrientation';
import { activeCalibrationProfile } from '../geometry/printDirection';
import { displayUnit, toDisplayLength } from '../format/length';
import { publishExport } from '../shell/globals';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useExportStore } from '../stores/exportStore';
import { useFilmstripStore } from '../stores/filmstripStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { PrintOrientationDialog } from './PrintOrientationDialog';

export function ExportHost() {
  useEffect(() => followExportProgress(), []);

  const units = usePreferencesStore((s) => s.units);
  const activeProfileId = usePreferencesStore((s) => s.activeCalibrationProfileId);
  const profiles = useCatalogueStore((s) => s.calibrationProfiles);
  const isExportingAll = useFilmstripStore((s) => s.isExportingAll);
  const exporting = useExportStore((s) => s.exporting);
  const multiPanelExporting = useExportStore((s) => s.multiPanelExporting);
  const request = useExportStore((s) => s.orientationRequest);
  const rollWidthOverride = useExportStore((s) => s.rollWidthOverride);
  const busy = exporting || isExportingAll || multiPanelExporting;

  useEffect(() => {
    publishExport(exportCurrent.run);
    return () => publishExport(undefined);
  }, []);

  // An override of the roll width lasts for one profile.
  useEffect(() => useExportStore.getState().set({ rollWidthOverride: null }), [activeProfileId]);

  useEffect(() => {
    if (!busy) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      cancelExport();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [busy]);

  const profile = activeCalibrationProfile(profiles, activeProfileId);
  const asking = request !== null;
  // A question about a profile that is gone (deleted meanwhile) cannot be answered: it is cancelled.
  useEffect(() => {
    if (asking && !profile) cancelOrientation();
  }, [asking, profile]);

  if (!request || !profile) return null;
  return (
    <PrintOrientationDialog
      open
      profile={profile}
      printWidthMm={request.printWidthMm}
      printHeightMm={request.printHeightMm}
      rollWidthLimitMm={rollWidthLimit(rollWidthOverride, profile)}
      initialPersist={request.persistDefault}
      recommendation={request.recommendation}
      unitLabel={displayUnit(units)}
      toDisplay={(mm) => toDisplayLength(mm, units)}
      onCommit={({ orientations, persist }) => void commitOrientation(orientations, persist)}
      onCancel={cancelOrientation}
      batch={request.batch}
      onRollWidthOverride={overrideRollWidth}
      batchImages={request.batchImages}
      batchThumbnails={request.batchThumbnails}
      initialOrientations={request.initialOrientations}
      initialFocusedIndex={request.initialFocusedIndex}
      onFocusedIndexChange={focusOrientationImage}
    />
  );
}
