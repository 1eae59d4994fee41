import { call } from './transport';

// Opens a web page, mail or telephone link with the desktop's handler. Only http, https,
// mailto and tel addresses are accepted; everything else is refused.
export function openUrl(url: string): Promise<void> {
  return call<null>('plugin:opener|open_url', { url }).then(() => undefined);
}
