// The page's entry: the bridge to the program, the language (told to the core before the first
// render), then the root in strict mode.

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppShell } from './components/AppShell';
import { bridgePlatform } from './core/bridgePlatform';
import { setPlatform } from './core/platform';
import { setupLanguage } from './i18n/setup';
import './styles/app.css';

setPlatform(bridgePlatform);
setupLanguage();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <AppShell />
    </StrictMode>,
  );
}
