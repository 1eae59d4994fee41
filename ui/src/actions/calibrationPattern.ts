// The calibration wizard's test sheet: where to save it, and the core writing it there.

import { exportCalibrationPattern, type CalibrationPatternArgs } from '../core/commands';
import { platform } from '../core/platform';
import { request } from '../core/request';
import { errorText } from '../format/errorText';

/** The save dialog for the sheet (JPEG); null when the user cancels. Rejects when the dialog fails. */
export function askPatternPath(title: string, defaultPath: string): Promise<string | null> {
  return platform().saveDialog({ title, defaultPath, filters: [{ name: 'JPEG', extensions: ['jpg', 'jpeg'] }] });
}

/**
 * Writes the sheet; the failure's text, else null (done, or overtaken by a newer sheet). The
 * failure is the caller's to show: it is not reported in the status bar.
 */
export async function writePatternSheet(args: CalibrationPatternArgs): Promise<string | null> {
  const answer = await request('calibrationPattern', () => exportCalibrationPattern(args), {
    log: 'Pattern export failed:',
    silent: true,
  });
  return answer.status === 'failed' ? errorText(answer.error) : null;
}
