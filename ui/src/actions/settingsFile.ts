// Taking the settings the core keeps at page start. Stored values are not trusted to be in
// range; what is loaded is not written back.

import * as core from '../core/commands';
import { request } from '../core/request';
import type { ExportFormat, StoredSettings, Units } from '../core/types';
import { withoutSaving } from '../saving/settingsSave';
import { useCollageStore } from '../stores/collageStore';
import { useCatalogueStore } from '../stores/catalogueStore';
import { useJobStore } from '../stores/jobStore';
import { usePreferencesStore } from '../stores/preferencesStore';
import { normalizeFontSize, normalizeTheme } from '../theme/theme';
import { loadCalibrationProfiles } from './calibrationProfiles';

export async function loadSettingsFromDisk(): Promise<void> {
  const answer = await request('settingsLoad', core.loadSettings, { log: 'Failed to load settings:' });
  if (answer.status !== 'done') return;
  const stored: StoredSettings = answer.value;
  const exportFormat: ExportFormat =
    stored.exportFormat === 'jpeg' || stored.exportFormat === 'pdf' ? stored.exportFormat : 'tiff';
  const units: Units = stored.units === 'imperial' ? 'imperial' : 'metric';

  withoutSaving(() => {
    const job = useJobStore.getState();
    const patch: Parameters<typeof job.change>[0] = {};
    if (stored.canvasConfig) {
      const config = { ...stored.canvasConfig };
      if (!(config.outputDpi >= 300)) config.outputDpi = 300;
      patch.config = config;
    }
    if (stored.markerConfig) patch.markerConfig = stored.markerConfig;
    if (typeof stored.feather === 'number') patch.feather = stored.feather;
    if (stored.edgeLabelConfig) patch.edgeLabelConfig = stored.edgeLabelConfig;
    job.change(patch);
    usePreferencesStore.setState({
      theme: normalizeTheme(stored.theme),
      fontSize: normalizeFontSize(stored.fontSize),
      exportFormat,
      units,
      tiffCompression: stored.tiffCompression !== false,
      modeWrapMethods:
        stored.modeWrapMethods && typeof stored.modeWrapMethods === 'object' ? stored.modeWrapMethods : {},
      activeCalibrationProfileId: stored.activeCalibrationProfileId ?? null,
    });
    useCatalogueStore.getState().setRecentFiles(Array.isArray(stored.recentFiles) ? stored.recentFiles : []);
    useCollageStore.setState({
      gridEnabled: stored.gridEnabled ?? false,
      gridSizeMm: stored.gridSizeMm ?? 5,
      snapToGrid: stored.snapToGrid ?? true,
      snapToEdges: stored.snapToEdges ?? true,
      canvasPaddingMm: stored.canvasPaddingMm ?? 0,
    });
  });

  void loadCalibrationProfiles();
  if (stored.selectedLogoId) {
    // The logo choice is only a convenience at start: a failure here is silent, and a logo the
    // user chose meanwhile stays.
    const chosen = () => useJobStore.getState().settings.selectedLogoProfile;
    const before = chosen();
    const logos = await request('startupLogo', core.listLogos, {
      log: 'Failed to list logos:',
      silent: true,
      stillWanted: () => chosen() === before,
    });
    const logo = logos.status === 'done' ? logos.value.find((l) => l.id === stored.selectedLogoId) : undefined;
    if (logo) withoutSaving(() => useJobStore.getState().change({ selectedLogoProfile: logo }));
  }
}
