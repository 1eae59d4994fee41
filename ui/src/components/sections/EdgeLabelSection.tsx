// The label printed on the white margin: which fields, in the order ticked, the own text and the
// photographer's name, and where it sits. The label is on exactly while a field is ticked.

import { useTranslation } from 'react-i18next';
import { setEdgeLabelConfig } from '../../actions/jobSettings';
import type { EdgeLabelConfig, EdgeLabelField } from '../../core/types';
import { useJobStore } from '../../stores/jobStore';
import { Caption, Check, Row, Select, Stack } from '../controls';

const FIELDS: readonly [EdgeLabelField, string][] = [
  ['fileName', 'edgeLabels.fileName'],
  ['date', 'edgeLabels.date'],
  ['format', 'edgeLabels.format'],
  ['dpiInfo', 'edgeLabels.dpiInfo'],
  ['photographer', 'edgeLabels.photographer'],
  ['customText', 'edgeLabels.customText'],
];

/** Ticking appends the field, unticking removes it; the label is on while any field is. */
export function toggleField(label: EdgeLabelConfig, field: EdgeLabelField, on: boolean): EdgeLabelConfig {
  const fields = on
    ? label.fields.includes(field)
      ? label.fields
      : [...label.fields, field]
    : label.fields.filter((f) => f !== field);
  return { ...label, fields, enabled: fields.length > 0 };
}

function TextField({
  label,
  value,
  placeholder,
  onChange,
}: {
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
}) {
  return (
    <label style={{ display: 'flex', flexDirection: 'column', gap: 3 }}>
      <span style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{label}</span>
      <input
        className="tvq-focus tvq-input"
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
    </label>
  );
}

export function EdgeLabelSection({ multiPanel }: { multiPanel: boolean }) {
  const { t } = useTranslation();
  const label = useJobStore((s) => s.settings.edgeLabelConfig);
  const fields: readonly [EdgeLabelField, string][] = multiPanel
    ? [...FIELDS, ['panelDiagram', 'common.panelDiagram']]
    : FIELDS;
  const change = (patch: Partial<EdgeLabelConfig>) => setEdgeLabelConfig({ ...label, ...patch });
  const across = label.position === 'bottom' || label.position === 'top';

  return (
    <Stack>
      <div>
        <Caption>{t('edgeLabels.fields')}</Caption>
        <Stack gap={4}>
          {fields.map(([field, key]) => (
            <Check
              key={field}
              label={t(key)}
              checked={label.fields.includes(field)}
              onChange={(on) => setEdgeLabelConfig(toggleField(label, field, on))}
            />
          ))}
        </Stack>
      </div>
      {label.fields.length > 0 && (
        <>
          {label.fields.includes('customText') && (
            <TextField
              label={t('edgeLabels.customText')}
              value={label.customText}
              placeholder={t('edgeLabels.customTextPlaceholder')}
              onChange={(customText) => change({ customText })}
            />
          )}
          {label.fields.includes('photographer') && (
            <TextField
              label={t('edgeLabels.photographer')}
              value={label.photographerName}
              placeholder={t('edgeLabels.photographerPlaceholder')}
              onChange={(photographerName) => change({ photographerName })}
            />
          )}
          <Row>
            <Select
              label={t('edgeLabels.position')}
              value={label.position}
              options={[
                ['bottom', t('edgeLabels.bottom')],
                ['top', t('edgeLabels.top')],
                ['left', t('edgeLabels.left')],
                ['right', t('edgeLabels.right')],
              ]}
              onChange={(position) => change({ position })}
            />
            <Select
              label={t('edgeLabels.alignment')}
              value={label.alignment}
              options={[
                ['left', t(across ? 'edgeLabels.left' : 'edgeLabels.top')],
                ['center', t('edgeLabels.center')],
                ['right', t(across ? 'edgeLabels.right' : 'edgeLabels.bottom')],
              ]}
              onChange={(alignment) => change({ alignment })}
            />
          </Row>
          <div style={{ fontSize: 11, color: 'var(--tvq-text-muted)' }}>{t('common.fontColorNote')}</div>
        </>
      )}
    </Stack>
  );
}
