// The print aids: fold, cut and staple marks, hanging points, the image line and the
// print-direction marker, which follows the calibration unless the user clicks it.

import { useTranslation } from 'react-i18next';
import { setMarkerConfig } from '../../actions/jobSettings';
import type { MarkerConfig } from '../../core/types';
import { isAnisotropic } from '../../geometry/orientation';
import { activeCalibrationProfile } from '../../geometry/printDirection';
import { useCatalogueStore } from '../../stores/catalogueStore';
import { useJobStore } from '../../stores/jobStore';
import { usePreferencesStore } from '../../stores/preferencesStore';
import { Check, Slider, Stack } from '../controls';

export function MarkersSection() {
  const { t } = useTranslation();
  const markers = useJobStore((s) => s.settings.markerConfig);
  const activeId = usePreferencesStore((s) => s.activeCalibrationProfileId);
  const profiles = useCatalogueStore((c) => c.calibrationProfiles);
  // The box itself follows the calibration by a reaction; here only its hint.
  const flag = isAnisotropic(activeCalibrationProfile(profiles, activeId));

  const change = (patch: Partial<MarkerConfig>) => setMarkerConfig({ ...markers, ...patch });

  return (
    <Stack gap={6}>
      <Check
        label={t('markers.foldLines')}
        checked={markers.showFoldLines}
        onChange={(v) => change({ showFoldLines: v })}
      />
      <Check
        label={t('markers.cutLines')}
        checked={markers.showCutLines}
        onChange={(v) => change({ showCutLines: v })}
      />
      <Check
        label={t('markers.hangingPoints')}
        checked={markers.showHangingPoints ?? true}
        onChange={(v) => change({ showHangingPoints: v })}
      />
      <Check
        label={t('common.imageLine')}
        checked={markers.showImageBorder ?? false}
        onChange={(v) => change({ showImageBorder: v })}
      />
      <div>
        <Check
          label={t('markers.printDirection')}
          checked={markers.showPrintDirection ?? flag}
          onChange={(v) => change({ showPrintDirection: v })}
        />
        <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)', marginLeft: 22 }}>
          {t(flag ? 'markers.printDirectionHint' : 'markers.printDirectionDisabledHint')}
        </div>
      </div>
      <Check
        label={t('markers.stapleMarks')}
        checked={markers.showStapleMarks}
        onChange={(v) => change({ showStapleMarks: v })}
      />
      {markers.showStapleMarks && (
        <Slider
          label={t('markers.stapleSpacing')}
          value={markers.stapleSpacingMm}
          min={30}
          max={80}
          suffix=" mm"
          gesture="setMarkerConfig"
          onChange={(v) => change({ stapleSpacingMm: v })}
        />
      )}
    </Stack>
  );
}
