// Keeps a failing region (sidebar, canvas area) from taking down the rest of the window.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Translation } from 'react-i18next';

interface State {
  hasError: boolean;
  error: string | null;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, error: error instanceof Error ? error.message : String(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('ErrorBoundary caught:', error, info.componentStack);
  }

  render() {
    if (!this.state.hasError) return this.props.children;
    return <Translation>{(t) => this.renderFailure(t)}</Translation>;
  }

  private renderFailure(t: (key: string) => string) {
    return (
      <div
        role="alert"
        style={{
          flex: 1,
          height: '100%',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          background: 'var(--tvq-bg-deep)',
          padding: '2rem',
        }}
      >
        <div
          style={{
            maxWidth: '28rem',
            background: 'var(--tvq-bg-raised)',
            borderRadius: 8,
            padding: '1.25rem',
            display: 'flex',
            flexDirection: 'column',
            gap: 10,
          }}
        >
          <div style={{ color: 'var(--tvq-red)', fontWeight: 600 }}>{t('common.errorOccurred')}</div>
          <div
            style={{
              fontFamily: 'ui-monospace, monospace',
              fontSize: 11,
              color: 'var(--tvq-text-muted)',
              wordBreak: 'break-word',
            }}
          >
            {this.state.error}
          </div>
          <button
            type="button"
            className="tvq-focus tvq-hover"
            onClick={() => this.setState({ hasError: false, error: null })}
            style={{
              alignSelf: 'flex-start',
              padding: '4px 12px',
              borderRadius: 6,
              border: '1px solid var(--tvq-border)',
              background: 'var(--tvq-bg-surface)',
            }}
          >
            {t('common.tryAgain')}
          </button>
        </div>
      </div>
    );
  }
}
